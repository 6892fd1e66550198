#include "console/script_editor.h"

#include "console/script_store.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "shell/text_field.h"
#include "views/view_registry.h"

namespace {

constexpr int kRows = 16;
constexpr int kLineCells = 72;

// The view's cursor must not blink over the editor, so no view is active while it runs.
struct ViewModeSaved {
    // The member is initialised before the constructor's body runs, so it catches the old mode
    // before that is set to 0. The destructor puts it back on every return from the editor.
    uint8_t mode = editState.viewMode;
    ViewModeSaved() { editState.viewMode = 0; }
    ~ViewModeSaved() { editState.viewMode = mode; }
};

void DrawPage(int& row) {
    FrameLock lock;
    FillRect(0, 16, 639, 271, settings.colours[kConsoleBackground]);
    currentFont = UiFont();
    int16_t slot = consoleSession.scriptTopLine;
    for (int i = 0; i < kRows && ScriptSlotInUse(slot); ++i) {
        if (slot == consoleSession.scriptCurrentLine) row = i;
        DrawText(8, static_cast<uint16_t>(16 + 16 * i),
                 PadLeft(FormatSigned(consoleSession.scriptTopNumber + i), 5) + " " + ScriptSlot(slot).text.substr(0, kLineCells));
        slot = ScriptSlot(slot).nextLine;
    }
}

}  // namespace

void EditScript() {
    SetTextColours(settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]);
    ViewModeSaved saved;
    if (!ScriptSlotInUse(consoleSession.scriptCurrentLine) || !ScriptSlotInUse(consoleSession.scriptTopLine))
        consoleSession.scriptCurrentLine = consoleSession.scriptTopLine = consoleSession.scriptTopNumber = 1;
    int row = 0;
    int16_t column = 0;
    bool redraw = true;
    // The cursor's row moves down, or at the last row the page scrolls a line.
    auto rowDown = [&row] {
        if (row == kRows - 1) {
            ++consoleSession.scriptTopNumber;
            consoleSession.scriptTopLine = ScriptSlot(consoleSession.scriptTopLine).nextLine;
        } else {
            ++row;
        }
    };

    for (;;) {
        if (redraw) DrawPage(row);
        redraw = false;
        ScriptLine& current = ScriptSlot(consoleSession.scriptCurrentLine);
        std::string key = EditTextField(56, static_cast<uint16_t>(16 + 16 * row), column, current.text, kLineCells, 255,
                                        BlinkViewCursor);

        if (key == kKeyEnter) {
            // A full store takes no new line: Enter then leaves the line as it is.
            int16_t added = InsertScriptLineAfter(consoleSession.scriptCurrentLine, current.text.substr(static_cast<size_t>(column)));
            if (added == 0) continue;
            ScriptSlot(consoleSession.scriptCurrentLine).text.resize(static_cast<size_t>(column));
            consoleSession.scriptCurrentLine = added;
            column = 0;
            rowDown();
            redraw = true;
        } else if (key == kKeyUp) {
            int16_t previous = current.prevLine;
            if (consoleSession.scriptCurrentLine == 1 || !ScriptSlotInUse(previous)) continue;
            consoleSession.scriptCurrentLine = previous;
            if (row == 0) {
                --consoleSession.scriptTopNumber;
                consoleSession.scriptTopLine = ScriptSlot(consoleSession.scriptTopLine).prevLine;
            } else {
                --row;
            }
            redraw = true;
        } else if (key == kKeyDown) {
            int16_t next = current.nextLine;
            if (!ScriptSlotInUse(next)) continue;
            consoleSession.scriptCurrentLine = next;
            rowDown();
            redraw = true;
        } else if (key == kKeyEscape) {
            return;
        }
    }
}
