/*
 * Asks before leaving while a backup is pending, and otherwise answers 255 at once. It draws the
 * frame and text, puts two buttons in the shared table and waits for a click or a key.
 */
#include "shell/exit_question.h"

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"

namespace {

uint8_t AskUntilAnswered() {
    for (;;) {
        IdleWait();
        uint16_t id = PollButtons();
        if (id == 1) return 255;
        if (id == 2) return 0;
        std::string key = ReadKey();
        if (key.empty()) continue;
        // Any key but y or Y means stay.
        return UpperCase(key) == "Y" ? 255 : 0;
    }
}

}  // namespace

uint8_t ConfirmExit() {
    if (!editState.backupPending) return 255;
    // The views call this with the editor font selected; the question is in the UI font.
    UiFontScope uiFont;
    LockFrame();
    DrawDialogFrame(400, 160);
    SetTextColours(kUiText, kUiFace);
    const std::string warning = "There's a pending backup and it will be lost!";
    const std::string question = "Are you sure you want to exit?";
    DrawText(static_cast<uint16_t>(320 - 4 * warning.size()), 108, warning);
    // Centred on x 320 at 8 pixels a character: these 30 start at 200.
    DrawText(static_cast<uint16_t>(320 - 4 * question.size()), 124, question);
    UnlockFrame();
    // Emptied first so that both buttons find a free slot.
    buttonCount = 0;
    AddButton(250, 150, " Yes ", 1);
    AddButton(330, 150, " No ", 2);
    uint8_t answer = AskUntilAnswered();
    buttonCount = 0;
    return answer;
}
