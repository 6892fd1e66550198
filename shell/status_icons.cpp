/*
 * Draws the status icons from the edit state: a file that cannot be written gets a single icon,
 * and the last three appear only while writing is switched on.
 */
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/palette.h"

void DrawStatusIcons() {
    constexpr int y = 280;
    if (!editState.fileWritable) {
        DrawIcon(0, 610, y);
        return;
    }
    FillRect(320, 280, 628, 298, kUiFace);
    if (!editState.writeEnabled) {
        DrawIcon(3, 610, y);
        return;
    }
    DrawIcon(4, 610, y);
    DrawIcon(editState.charInputMode ? 6 : 5, 590, y);
    DrawIcon(editState.growAllowed ? 10 : 9, 570, y);
    DrawIcon(editState.backupPending ? 8 : 7, 550, y);
}
