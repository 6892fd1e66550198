// The four pull-down menus of the menu bar: captions, shortcuts and command codes.
#pragma once
#include <cstdint>
#include <string>

constexpr int kMenuCount = 4;
constexpr int kMaxMenuItems = 12;

struct MenuItem {
    std::string caption;         // "-" for a separator
    uint8_t shortcutKind = 0;    // 0 none, 1 function key, 2 Ctrl key
    uint8_t shortcutNumber = 0;
    uint8_t command = 0;         // 0 for a separator
};

struct Menu {
    std::string title;
    uint8_t itemCount = 0;
    uint16_t titleX = 0;         // where the title's highlight starts
    MenuItem items[kMaxMenuItems];  // item n is items[n - 1]
};

extern Menu menuTable[kMenuCount];  // menu n is menuTable[n - 1]
extern uint8_t menuCount;
extern uint8_t menuHighlight;       // the title drawn highlighted, 0 for none

void FillMenuTable();
// "F" + number for a function key, "^" + letter for a Ctrl key, "" for none.
std::string ShortcutText(const MenuItem& item);
