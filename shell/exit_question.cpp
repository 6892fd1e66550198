#include "shell/exit_question.h"

#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/backup_record.h"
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
    {
        FrameLock lock;
        DrawDialogFrame(400, 160);
        SetTextColours(kUiText, kUiFace);
        // A backup that a kept record needs is not lost at exit: the question says so instead.
        std::vector<std::string> lines = {"There's a pending backup and it will be lost!"};
        if (BackupNeeded()) lines = BackupNeededLines(46);
        lines.push_back("Are you sure you want to exit?");
        for (size_t i = 0; i < lines.size(); i++)
            DrawText(static_cast<uint16_t>(320 - 4 * lines[i].size()), static_cast<uint16_t>(124 - 16 * (lines.size() - 1 - i)),
                     lines[i]);
    }
    DialogButtons buttons;
    AddButton(250, 150, " Yes ", 1);
    AddButton(330, 150, " No ", 2);
    return AskUntilAnswered();
}
