/*
 * Shows the start of the open file as text and waits for a key or a menu command. The page is
 * drawn on entry and again after a declined exit or a hot key that does not leave, since either
 * may have drawn over it.
 */
#include "views/placeholder_view.h"

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/hot_keys.h"
#include "shell/menu_bar.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

namespace {

void DrawPlaceholderPage() {
    uint8_t bytes[80];
    size_t got = 0;
    FileRead(inputFile, 1, bytes, sizeof bytes, &got);
    LockFrame();
    FillRect(0, 16, kScreenWidth - 1, 271, settings.colours[1]);
    currentFont = UiFont();
    SetTextColours(settings.colours[0], settings.colours[1]);
    // Uses got rather than the buffer size, so a file shorter than 80 bytes shows no uninitialised
    // bytes.
    DrawText(0, 16, std::string(reinterpret_cast<char*>(bytes), got));
    UnlockFrame();
}

bool IsHotKey(const std::string& key) {
    unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (key.size() == 1) return first >= 1 && first <= 26;
    return key.size() == 2 && first == 0xFF && key[1] >= ';' && key[1] <= 'D';  // F1-F10
}

}  // namespace

void RunPlaceholderView() {
    DrawPlaceholderPage();
    for (;;) {
        std::string key = ReadKey();
        MouseState mouse = ReadMouse();
        if (HandleMenuBar(mouse.x, mouse.y, mouse.buttons) == 254) return;
        if (key == "\x1b" || key == "\xff" "k") {
            if (ConfirmExit() == 255) {
                // Mode 0 tells the caller to end the program; the other returns leave viewMode as
                // the command set it.
                editState.viewMode = 0;
                return;
            }
            DrawPlaceholderPage();
        } else if (IsHotKey(key)) {
            if (HandleHotKey(key) == 255) return;
            DrawPlaceholderPage();
        }
    }
}
