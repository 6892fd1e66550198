/*
 * Runs the console page: a loop edits one input line and, on Enter, treats it as a page command, a
 * script line or a statement. Output, history and script position live in consoleSession, with
 * output and history stored newest first. While the page is open, a hook in that session redraws
 * the pane for each printed line, so long scripts show their progress. Running a script follows
 * the links between its slots, not their numbers.
 */
#include "console/console_page.h"

#include "console/console_output.h"
#include "console/console_session.h"
#include "console/script_editor.h"
#include "console/script_store.h"
#include "console/statement_interpreter.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/fixed_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "shell/text_field.h"
#include "shell/wheel_count.h"
#include "views/status_panel.h"
#include "views/view_registry.h"

namespace {

constexpr int kPaneRows = 12;
constexpr int kPaneColumns = 78;

// The hook is called without arguments; 0 leaves the cursor position display alone, which a
// printed line does not change.
void RedrawPane() { RedrawConsole(0); }

// Printed lines show at once only while the page is open.
struct ConsoleShown {
    ConsoleShown() { consoleSession.outputShown = RedrawPane; }
    // Cleared by the destructor, so each way out of the page removes the hook.
    ~ConsoleShown() { consoleSession.outputShown = nullptr; }
};

void Remember(const std::string& line) {
    if (consoleSession.historyCount < kConsoleHistoryLines) ++consoleSession.historyCount;
    // Shifts from the oldest end down, as the other direction would copy one line over all the
    // others. When the history is full, the oldest line falls out.
    for (int k = consoleSession.historyCount; k >= 2; --k) consoleSession.consoleHistory[k - 1] = consoleSession.consoleHistory[k - 2];
    consoleSession.consoleHistory[0] = line;
}

void ListScript() {
    if (consoleSession.scriptLast == 0) return;
    for (int16_t slot = 1; ScriptSlotInUse(slot); slot = ScriptSlot(slot).nextLine)
        PrintConsoleLine(ScriptSlot(slot).text);
    PrintConsoleLine("");
}

}  // namespace

void RunConsoleScript() {
    if (consoleSession.scriptLast == 0) return;
    // Slot 1 heads the chain. The pointer is read again after each statement, so a statement that
    // moves it decides where the run goes on: at the line after the one it then points to.
    consoleSession.scriptPointer = 1;
    while (ScriptSlotInUse(consoleSession.scriptPointer)) {
        // A copy, because the statement may clear the slot that holds its own text.
        std::string text = ScriptSlot(consoleSession.scriptPointer).text;
        if (!text.empty()) ExecuteStatement(text);
        // A statement may have cleared the script under the pointer.
        consoleSession.scriptPointer = ScriptSlotInUse(consoleSession.scriptPointer) ? ScriptSlot(consoleSession.scriptPointer).nextLine : 0;
        // One key is read after each line, so this check stops the script between statements only;
        // other keys read here are dropped.
        if (ReadKey() == kKeyCtrlC) {
            PrintConsoleLine("Interrupted by user");
            PrintConsoleLine("");
            break;
        }
    }
    PrintConsoleLine("");
}

namespace {

void EnterLine(const std::string& input, bool& leave) {
    // Back to the newest output, so that the echoed line and its results are in sight.
    consoleSession.outputScrollTop = 1;
    Remember(input);
    PrintConsoleLine("> " + input);
    std::string command = LowerCase(TrimBlanks(input));
    if (command == "exit") {
        leave = true;
    } else if (command == "list") {
        ListScript();
    } else if (command == "edit") {
        // Gives the editor a first line to work on when the script is empty.
        if (consoleSession.scriptLast == 0) AppendScriptLine("");
        EditScript();
        RedrawConsole(255);
    } else if (command == "run") {
        RunConsoleScript();
    } else if (!input.empty() && input[0] == '$') {
        // The "$" is tested on the untrimmed input, so a blank before it makes the line a
        // statement. A lone "$" adds an empty line, which a run skips.
        if (!AppendScriptLine(input.substr(1))) {
            PrintConsoleLine("Script buffer is full!");
            PrintConsoleLine("");
        }
    } else {
        ExecuteStatement(input);
    }
}

}  // namespace

void RedrawConsole(uint8_t full) {
    FrameLock lock;
    if (full) ShowCursorPosition(255);
    const uint32_t foreground = settings.colours[kConsoleForeground], background = settings.colours[kConsoleBackground];
    FillRect(0, 68, 639, 271, background);
    currentFont = UiFont();
    SetTextColours(foreground, background);
    for (int r = 0; r < kPaneRows; ++r) {
        int line = consoleSession.outputScrollTop + kPaneRows - 1 - r;
        if (line >= 1 && line <= consoleSession.outputCount)
            DrawText(8, static_cast<uint16_t>(64 + 16 * r), consoleSession.consoleOutput[line - 1].substr(0, kPaneColumns));
    }
    // Drawn after the text, since the top row starts at y 64 and would otherwise paint over this
    // border.
    DrawLine(0, 64, 639, 64, kUiLight);
    DrawRect(0, 65, 639, 66, kUiFace);
    DrawLine(0, 67, 639, 67, kUiDark);
}

void RunDataConsole() {
    ConsoleShown shown;
    DialogButtons buttons;
    // Tied to the history, so the hint is printed at each opening until a first line has been
    // entered.
    if (consoleSession.historyCount == 0) {
        PrintConsoleLine("Enter 'exit' when you want to leave the console");
        PrintConsoleLine("");
    }
    RedrawConsole(255);
    WheelCount wheel = StartWheelCount(ReadMouse());
    std::string input;
    int16_t cursor = 0;
    // 0 is the line being typed, n is consoleHistory[n - 1]; Down from entry 1 gives an empty
    // line.
    int8_t historyIndex = 0;

    for (;;) {
        BlinkViewCursor();
        {
            FrameLock lock;
            DrawText(8, 256, ">");
        }
        std::string key = EditTextField(24, 256, cursor, input, 76, 255, BlinkViewCursor);

        MouseState mouse = ReadMouse();
        if (const int turn = TakeWheelTurn(wheel, mouse); turn != 0) {
            if (turn > 0) {
                // Stops once the oldest line is in the top row: with 20 lines the scroll top ends
                // at 9, as 9 + 11 is no longer below 20.
                if (consoleSession.outputScrollTop + kPaneRows - 1 < consoleSession.outputCount) ++consoleSession.outputScrollTop;
            } else if (consoleSession.outputScrollTop > 1) {
                --consoleSession.outputScrollTop;
            }
            RedrawConsole(0);
        }
        if (mouse.x >= 320 && mouse.x <= 628 && mouse.y >= 280 && mouse.y <= 298)
            HandleActiveStatusPanel(mouse.x, mouse.y, mouse.buttons);

        if (key == kKeyEnter) {
            historyIndex = 0;
            bool leave = false;
            EnterLine(input, leave);
            if (leave) return;
            // Looked at after the whole line has run, so several requests from one script cost one
            // full redraw.
            if (consoleSession.redrawRequest) {
                RedrawConsole(255);
                consoleSession.redrawRequest = 0;
            }
            input.clear();
            cursor = 0;
        } else if (key == kKeyUp) {
            if (historyIndex < consoleSession.historyCount) {
                ++historyIndex;
                input = consoleSession.consoleHistory[historyIndex - 1];
                cursor = static_cast<int16_t>(input.size());
            }
        } else if (key == kKeyDown) {
            if (historyIndex > 0) {
                --historyIndex;
                input = historyIndex == 0 ? "" : consoleSession.consoleHistory[historyIndex - 1];
                cursor = static_cast<int16_t>(input.size());
            }
        } else if (key == kKeyCloseWindow) {
            return;
        } else if (key == kKeyEscape) {
            // Escape empties the line but does not leave the page; historyIndex stays, so the next
            // Up goes on to an older entry.
            input.clear();
            cursor = 0;
        }
    }
}
