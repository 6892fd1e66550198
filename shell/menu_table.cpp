/*
 * Fills the shared table that the menu bar draws from and searches. Until FillMenuTable has run,
 * menuCount is 0 and a lookup by position or number finds no menu; running it again rebuilds the
 * same table and clears the highlight. Separators take a numbered place like other items, so they
 * add to a menu's itemCount and height.
 */
#include "shell/menu_table.h"

#include <initializer_list>

Menu menuTable[kMenuCount];
uint8_t menuCount = 0;
uint8_t menuHighlight = 0;

namespace {

constexpr uint8_t kNone = 0, kFunctionKey = 1, kCtrlKey = 2;

Menu MakeMenu(const char* title, uint16_t titleX, std::initializer_list<MenuItem> items) {
    Menu menu;
    menu.title = title;
    menu.titleX = titleX;
    // The list must hold at most kMaxMenuItems entries, as items is a fixed array; the longest
    // below has 11.
    for (const MenuItem& item : items) menu.items[menu.itemCount++] = item;
    return menu;
}

const MenuItem kSeparator{"-", kNone, 0, 0};

}  // namespace

void FillMenuTable() {
    // Each titleX is 8 less than the title's x in the string DrawMainScreen draws from x = 32:
    // "Blocks" starts 8 characters in, at 96, hence 88.
    menuTable[0] = MakeMenu("Data", 24, {
        {"Plain editor", kFunctionKey, 2, 10},
        {"Hex editor", kFunctionKey, 3, 11},
        {"Pixel map viewer", kFunctionKey, 4, 12},
        {"Data console", kCtrlKey, 3, 16},
        kSeparator,
        {"Search", kFunctionKey, 7, 13},
        {"File composition analysis", kNone, 0, 14},
        {"File format research", kNone, 0, 15},
        {"Data synthesis", kNone, 0, 17},
        kSeparator,
        {"Exit", kNone, 0, 255},
    });
    menuTable[1] = MakeMenu("Blocks", 88, {
        {"Copy", kCtrlKey, 15, 21},
        {"Cut", kNone, 0, 22},
        {"Paste (overwrite)", kCtrlKey, 16, 23},
        {"Insert at cursor", kNone, 0, 24},
        {"Replace block", kNone, 0, 25},
        {"Remove", kNone, 0, 26},
        {"Wipe/fill", kNone, 0, 27},
        {"Export", kNone, 0, 28},
        {"Import", kNone, 0, 29},
        {"Compare", kNone, 0, 30},
    });
    menuTable[2] = MakeMenu("Settings", 168, {
        {"Seek base and offset", kNone, 0, 31},
        {"Panel data types", kFunctionKey, 5, 32},
        kSeparator,
        {"Set default editor", kNone, 0, 33},
        {"Colours", kNone, 0, 34},
        {"Character set", kNone, 0, 35},
    });
    menuTable[3] = MakeMenu("Help", 264, {
        {"Basic usage help", kFunctionKey, 1, 41},
        {"File format database", kNone, 0, 42},
        kSeparator,
        {"License", kNone, 0, 43},
        {"This program", kNone, 0, 44},
    });
    menuCount = kMenuCount;
    menuHighlight = 0;
}

std::string ShortcutText(const MenuItem& item) {
    switch (item.shortcutKind) {
    case kFunctionKey: return "F" + std::to_string(item.shortcutNumber);
    // Counting starts at "@", code 64, so 3 gives "^C" and 15 gives "^O".
    case kCtrlKey: return std::string("^") + static_cast<char>(64 + item.shortcutNumber);
    default: return "";
    }
}
