// The find and search-and-replace runs: a search on entry, then Next/Previous (or < and >)
// and Change from the message line below the view until Done.
#include "tools/search_runner.h"

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/message_box.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"
#include "views/blocks/block_operations.h"
#include "views/view_registry.h"

namespace {


enum class Command { None, Forward, Backward, Change, Leave };

// foundRow counts from 1 and 0 means no match, so rows is indexed with foundRow - 1. range.end can
// move during the run, when a replacement of another length changes the file.
struct Run {
    std::vector<SearchRow> rows;
    uint8_t numeric = 0, caseSensitive = 0;
    bool replacing = false;
    uint8_t replaceMode = 0;
    SearchRange range;
    bool searchBackward = false;
    bool justReplaced = false;
    int foundRow = 0;
};

// Puts the cursor inside the range before the first search: with a block from 100 to 200, a cursor
// at 50 moves to 100. File positions count from 1, and both ends belong to the range.
void FixRange(Run& run, uint8_t scope) {
    EditState& e = editState;
    if (scope == 1) {
        if (e.cursorPos < e.blockStart || e.cursorPos > e.blockEnd) e.cursorPos = e.blockStart;
        run.range = {static_cast<int64_t>(e.blockStart), static_cast<int64_t>(e.blockEnd)};
    } else {
        if (e.cursorPos > e.fileSize) e.cursorPos = 1;
        run.range = {1, static_cast<int64_t>(e.fileSize)};
    }
}

// A miss leaves the cursor where it was, so a search the other way starts from the last match.
void Search(Run& run) {
    const int64_t cursor = static_cast<int64_t>(editState.cursorPos);
    SearchHit hit = run.searchBackward
                        ? SearchBackward(run.rows, run.range, cursor, run.numeric, run.caseSensitive)
                        : SearchForward(run.rows, run.range, cursor, run.numeric, run.caseSensitive);
    run.foundRow = hit.row;
    if (hit.row != 0) editState.cursorPos = static_cast<uint64_t>(hit.position);
}

// After a replacement the search is skipped once, so the view shows the new bytes before the run
// moves on. foundRow still names the replaced row then, which is why justReplaced has to keep
// Change disabled; it is cleared after that test.
void ShowPass(Run& run) {
    if (!run.justReplaced) Search(run);
    ShowCursorPosition(run.replacing ? 255 : 0);
    DrawSearchMessage(run.foundRow != 0 ? run.rows[run.foundRow - 1].typeName + " found" : "No more matches!");
    if (run.replacing) buttonTable[0].disabled = run.foundRow != 0 && !run.justReplaced ? 0 : kButtonDisabled;
    // DrawSearchMessage has just filled the strip the buttons lie on, so their draw state is
    // reset.
    for (int i = 0; i < buttonCount && i < kMaxButtons; i++) buttonTable[i].drawState = 0;
    run.justReplaced = false;
    WaitForButtonRelease();
}

// The same id means different things in the two modes: 1 is Change when replacing and Next when
// finding. The numbers have to stay in step with the AddButton calls in RunSearch.
Command WaitForCommand(const Run& run) {
    for (;;) {
        IdleWait();
        BlinkViewCursor();
        uint16_t id = PollButtons();
        if (run.replacing) {
            if (id == 1) return Command::Change;
            if (id == 2) return Command::Backward;
            if (id == 3) return Command::Forward;
            if (id == 4) return Command::Leave;
        } else {
            if (id == 1) return Command::Forward;
            if (id == 2) return Command::Backward;
            if (id == 3) return Command::Leave;
        }
        std::string key = ReadKey();
        if (key == kKeyEnter) return Command::Forward;
        if (key == kKeyEscape) return Command::Leave;
    }
}

void RunSearch(Run& run, uint8_t scope) {
    FixRange(run, scope);
    DialogButtons buttons;
    if (run.replacing) {
        AddButton(336, 224, " Change ", 1);
        AddButton(424, 224, "  <  ", 2);
        AddButton(480, 224, "  >  ", 3);
        AddButton(544, 224, "  Done  ", 4);
    } else {
        AddButton(320, 224, "   Next   ", 1);
        AddButton(424, 224, " Previous ", 2);
        AddButton(528, 224, "   Done   ", 3);
    }
    run.searchBackward = false;
    run.justReplaced = false;
    for (;;) {
        ShowPass(run);
        Command command = WaitForCommand(run);
        if (command == Command::Leave) break;
        if (command == Command::Change) {
            // ReplaceMatch gets range.end by reference: putting 5 bytes in place of 3 with the
            // size adjusted moves an end of 200 to 202. Change is disabled while foundRow is 0,
            // which keeps the index from going below 0.
            ReplaceResult result = ReplaceMatch(run.rows[run.foundRow - 1], run.replaceMode, run.range.end);
            if (!result.Done()) {
                // The run stops at the first failed step; the view re-reads what the file holds.
                ReportReplaceFailure(result);
                break;
            }
            run.justReplaced = true;
        } else {
            run.searchBackward = command == Command::Backward;
        }
    }
}

}  // namespace

void DrawSearchMessage(const std::string& text) {
    currentFont = UiFont();
    FrameLock lock;
    FillRect(0, 208, 639, 273, kUiFace);
    DrawRect(0, 208, 639, 209, kUiLight);
    DrawLine(16, 272, 623, 272, kUiDark);
    DrawLine(16, 273, 623, 273, kUiLight);
    SetTextColours(kUiLabel, kUiFace);
    DrawText(32, 232, text);
}

// Both can be set: a size adjustment that stopped after the file's length changed has a block code
// and a text, shown in that order.
void ReportReplaceFailure(const ReplaceResult& result) {
    if (result.blockCode != kBlockDone) ShowBlockResult(result.blockCode);
    if (!result.problem.empty()) ShowFileProblem(result.problem);
}

void RunFind(const std::string& findText, uint8_t numeric, uint8_t caseSensitive, uint8_t scope) {
    Run run;
    run.rows = BuildSearchRows(findText, "", numeric, 0);
    run.numeric = numeric;
    run.caseSensitive = caseSensitive;
    RunSearch(run, scope);
}

// Setting `replacing` brings the four-button row and the Change command; RunFind leaves it false,
// so replaceMode plays no part there.
void RunSearchReplace(const std::string& findText, const std::string& replaceText, uint8_t numeric,
                      uint8_t caseSensitive, uint8_t scope, uint8_t replaceMode) {
    Run run;
    run.rows = BuildSearchRows(findText, replaceText, numeric, 255);
    run.numeric = numeric;
    run.caseSensitive = caseSensitive;
    run.replacing = true;
    run.replaceMode = replaceMode;
    RunSearch(run, scope);
}
