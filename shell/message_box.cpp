#include "shell/message_box.h"

#include <algorithm>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"

void ShowMessageBox(const MessageBox& box) {
    // Menus and hot keys reach this from a view that may have the editor font selected.
    UiFontScope uiFont;
    {
        FrameLock lock;
        DrawDialogFrame(box.width, box.height);
        SetTextColours(kUiText, kUiFace);
        DrawText(static_cast<uint16_t>(320 - 4 * box.message.size()), 112, box.message);
    }
    DialogButtons buttons;
    AddButton(static_cast<uint16_t>(312 - 4 * box.caption.size()), box.buttonY, box.caption, 1);
    while (PollButtons() == 0 && ReadKey().empty()) IdleWait();
}

void ShowFileProblem(const std::string& message) {
    ShowMessageBox({message, " OK ", static_cast<uint16_t>(std::max<size_t>(300, 8 * message.size() + 40))});
    // The caller goes on with the page below, which the press that closed the box must not reach.
    WaitForButtonRelease();
}

void ShowNotImplemented() { ShowMessageBox({"Function not yet implemented. Sorry!", " Alright ", 350, 110, 148}); }
