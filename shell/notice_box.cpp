/*
 * Shows a fixed notice in a dialog frame and holds the program in a polling loop until its one
 * button or a key answers.
 */
#include "shell/notice_box.h"

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/text_drawing.h"

void ShowNotImplemented() {
    // The hot keys reach this from a view with the editor font selected.
    UiFontScope uiFont;
    const std::string notice = "Function not yet implemented. Sorry!";
    const std::string caption = " Alright ";
    LockFrame();
    DrawDialogFrame(350, 110);
    SetTextColours(0xFFC8C8C8, 0xFF404040);
    // At 8 pixels a character, the 36-character notice starts at 320 - 144 = 176, centred on x =
    // 320.
    DrawText(static_cast<uint16_t>(320 - 4 * notice.size()), 112, notice);
    UnlockFrame();
    buttonCount = 0;
    AddButton(static_cast<uint16_t>(312 - 4 * caption.size()), 148, caption, 1);
    for (;;) {
        IdleWait();
        if (PollButtons() == 1) break;
        if (!ReadKey().empty()) break;
    }
    buttonCount = 0;
}
