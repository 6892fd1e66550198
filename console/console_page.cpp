/*
 * Runs the console page as a loop that edits one input line, scrolls the output and hands each
 * entered line to EnterLine, which picks a page command, a new script line or a statement. Output
 * and history are global arrays with the newest entry first, so they outlive a visit to the page.
 * PrintConsoleLine is the way into the output and may be called while the page is closed; the text
 * then waits for the next redraw.
 */
#include "console/console_page.h"

#include "console/script_editor.h"
#include "console/script_store.h"
#include "console/statement_interpreter.h"
#include "console/text_field.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/fixed_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "shell/wheel_count.h"
#include "views/status_panel.h"
#include "views/view_frame.h"

std::string consoleOutput[kConsoleOutputLines];
int16_t outputCount = 0;
int16_t outputScrollTop = 1;
std::string consoleHistory[kConsoleHistoryLines];
int16_t historyCount = 0;

namespace {

constexpr int kPaneRows = 12;
constexpr int kPaneColumns = 78;

// Output printed while another page runs (data synthesis) is kept, not drawn over that page.
bool consoleShown = false;

// Ties the flag to the scope of RunDataConsole, so each way out of the page clears it.
struct ConsoleShown {
    ConsoleShown() { consoleShown = true; }
    ~ConsoleShown() { consoleShown = false; }
};

// Shifts from the oldest end down so that no entry is overwritten before it is copied. When the
// list is full, the oldest entry is lost. Empty and repeated lines are remembered too.
void Remember(const std::string& line) {
    if (historyCount < kConsoleHistoryLines) ++historyCount;
    for (int k = historyCount; k >= 2; --k) consoleHistory[k - 1] = consoleHistory[k - 2];
    consoleHistory[0] = line;
}

void ListScript() {
    if (scriptLast == 0) return;
    for (int16_t slot = 1; ScriptSlotInUse(slot); slot = ScriptSlot(slot).nextLine)
        PrintConsoleLine(ScriptSlot(slot).text);
    PrintConsoleLine("");
}

}  // namespace

void RunConsoleScript() {
    if (scriptLast == 0) return;
    scriptPointer = 1;
    while (ScriptSlotInUse(scriptPointer)) {
        // A copy, because the statement may clear or change the slot that holds the text.
        std::string text = ScriptSlot(scriptPointer).text;
        if (!text.empty()) ExecuteStatement(text);
        // A statement may have cleared the script under the pointer.
        scriptPointer = ScriptSlotInUse(scriptPointer) ? ScriptSlot(scriptPointer).nextLine : 0;
        // The key is looked at once after each script line, so an endless loop in the script can
        // be stopped, but a single statement is not cut short.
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
    outputScrollTop = 1;
    Remember(input);
    PrintConsoleLine("> " + input);
    // Command words match in any case and with blanks around them, but only as the whole line. The
    // "$" test below uses the raw input, so a blank before "$" turns the line into a statement.
    std::string command = LowerCase(TrimBlanks(input));
    if (command == "exit") {
        leave = true;
    } else if (command == "list") {
        ListScript();
    } else if (command == "edit") {
        // Gives the editor at least one line to work on.
        if (scriptLast == 0) AppendScriptLine("");
        EditScript();
        RedrawConsole(255);
    } else if (command == "run") {
        RunConsoleScript();
    } else if (!input.empty() && input[0] == '$') {
        if (!AppendScriptLine(input.substr(1))) {
            PrintConsoleLine("Script buffer is full!");
            PrintConsoleLine("");
        }
    } else {
        ExecuteStatement(input);
    }
}

}  // namespace

void PrintConsoleLine(const std::string& text) {
    if (outputCount < kConsoleOutputLines) ++outputCount;
    for (int k = outputCount; k >= 2; --k) consoleOutput[k - 1] = consoleOutput[k - 2];
    consoleOutput[0] = text;
    if (consoleShown) RedrawConsole(0);
}

void RedrawConsole(uint8_t full) {
    LockFrame();
    if (full) ShowCursorPosition(255);
    const uint32_t foreground = settings.colours[17], background = settings.colours[18];
    FillRect(0, 68, 639, 271, background);
    currentFont = UiFont();
    SetTextColours(foreground, background);
    for (int r = 0; r < kPaneRows; ++r) {
        int line = outputScrollTop + kPaneRows - 1 - r;
        if (line >= 1 && line <= outputCount)
            DrawText(8, static_cast<uint16_t>(64 + 16 * r), consoleOutput[line - 1].substr(0, kPaneColumns));
    }
    // Drawn after the text, because the top text row starts at y 64 and shares these pixel rows
    // with the border.
    DrawLine(0, 64, 639, 64, kUiLight);
    DrawRect(0, 65, 639, 66, kUiFace);
    DrawLine(0, 67, 639, 67, kUiDark);
    UnlockFrame();
}

void RunDataConsole() {
    ConsoleShown shown;
    buttonCount = 0;
    // The hint comes back on each visit until a first line has been entered.
    if (historyCount == 0) {
        PrintConsoleLine("Enter 'exit' when you want to leave the console");
        PrintConsoleLine("");
    }
    RedrawConsole(255);
    WheelCount wheel = StartWheelCount(ReadMouse());
    std::string input;
    int16_t cursor = 0;
    // 0 stands for a fresh line, 1 for the latest history entry.
    int8_t historyIndex = 0;

    for (;;) {
        BlinkViewCursor();
        LockFrame();
        DrawText(8, 256, ">");
        UnlockFrame();
        std::string key = EditTextField(24, 256, cursor, input, 76, 255);

        MouseState mouse = ReadMouse();
        if (const int turn = TakeWheelTurn(wheel, mouse); turn != 0) {
            if (turn > 0) {
                if (outputScrollTop + kPaneRows - 1 < outputCount) ++outputScrollTop;
            } else if (outputScrollTop > 1) {
                --outputScrollTop;
            }
            RedrawConsole(0);
        }
        if (mouse.x >= 320 && mouse.x <= 628 && mouse.y >= 280 && mouse.y <= 298)
            HandleStatusPanel(mouse.x, mouse.y, mouse.buttons);

        if (key == kKeyEnter) {
            historyIndex = 0;
            bool leave = false;
            EnterLine(input, leave);
            if (leave) return;
            if (redrawRequest) {
                RedrawConsole(255);
                redrawRequest = 0;
            }
            input.clear();
            cursor = 0;
        } else if (key == kKeyUp) {
            if (historyIndex < historyCount) {
                ++historyIndex;
                input = consoleHistory[historyIndex - 1];
                cursor = static_cast<int16_t>(input.size());
            }
        } else if (key == kKeyDown) {
            if (historyIndex > 0) {
                --historyIndex;
                // Stepping below the latest entry gives an empty line; text typed before the first
                // Up is not kept.
                input = historyIndex == 0 ? "" : consoleHistory[historyIndex - 1];
                cursor = static_cast<int16_t>(input.size());
            }
        } else if (key == kKeyCloseWindow) {
            return;
        } else if (key == kKeyEscape) {
            input.clear();
            cursor = 0;
        }
    }
}
