#include "views/placeholder_view.h"

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

void RunPlaceholderView() {
    uint8_t bytes[80];
    size_t got = 0;
    FileRead(inputFile, 1, bytes, sizeof bytes, &got);
    LockFrame();
    FillRect(0, 16, kScreenWidth - 1, 271, settings.colours[1]);
    currentFont = UiFont();
    SetTextColours(settings.colours[0], settings.colours[1]);
    DrawText(0, 16, std::string(reinterpret_cast<char*>(bytes), got));
    UnlockFrame();
    for (;;) {
        std::string key = ReadKey();
        ReadMouse();
        if (key == "\x1b" || key == "\xff" "k") {
            if (ConfirmExit() == 255) {
                editState.viewMode = 0;
                return;
            }
        }
    }
}
