// The bevelled grey look shared by every dialog and tool page.
#pragma once
#include <cstdint>
#include <string>

#include "platform/pixel_window.h"

constexpr uint8_t kButtonDisabled = 99;
constexpr int kMaxButtons = 5;
constexpr int kIconSize = 18;   // icon k is the square at (0, 18k) of the sheet
constexpr int kIconCount = 16;

struct DialogButton {
    std::string caption;
    uint8_t disabled = 0;   // 99 disabled
    uint8_t drawState = 0;  // 0 not drawn, 1 drawn, 2 drawn with the hover outline
    uint16_t id = 0;
    uint16_t x = 0, y = 0;
};

extern DialogButton buttonTable[kMaxButtons];  // button n is buttonTable[n - 1]
extern uint8_t buttonCount;
extern ImageBuffer iconSheet;

// Held by the dialog that shows buttons: the table starts empty and is cleared again when the
// dialog leaves, however it leaves, so no button outlives the dialog that added it.
class DialogButtons {
public:
    DialogButtons() { buttonCount = 0; }
    ~DialogButtons() { buttonCount = 0; }
    DialogButtons(const DialogButtons&) = delete;
    DialogButtons& operator=(const DialogButtons&) = delete;
};

void DrawDialogFrame(uint16_t width, uint16_t height);
uint8_t AddButton(uint16_t x, uint16_t y, const std::string& caption, uint16_t id);  // slot 1-5, 0 when full
uint16_t PollButtons();
// Returns once no mouse button is down, so that the press that closed a dialog acts on nothing below it.
void WaitForButtonRelease();
void DrawInputBox(uint16_t x, uint16_t y, uint16_t cells);
void DrawToolHeader(const std::string& title);
void LoadIconSheet();
void ReleaseIconSheet();
bool IconSheetLoaded();                 // false when icons.tga was missing or refused
void DrawIcon(int icon, int x, int y);  // without a sheet: a bevelled frame, filled for the "on" icons
void DrawStatusIcons();
