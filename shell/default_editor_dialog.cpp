#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"

void RunDefaultEditorDialog() {
    UiFontScope uiFont;
    DialogButtons buttons;
    {
        FrameLock lock;
        DrawDialogFrame(200, 144);
        AddButton(240, 128, "   Plain Editor   ", 1);
        AddButton(240, 168, "    Hex Editor    ", 2);
        SetTextColours(kUiText, kUiFace);
        DrawText(248, 96, "SET DEFAULT EDITOR");
    }
    for (;;) {
        IdleWait();
        uint16_t id = PollButtons();
        if (id == 1 || id == 2) {
            settings.defaultEditor = static_cast<uint8_t>(id);
            break;
        }
        if (!ReadKey().empty()) break;
    }
}
