#include "views/byte_editor.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/message_box.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/page_buffer.h"
#include "views/status_panel.h"

namespace {

constexpr uint8_t kPageRows = 16;

}  // namespace

BlockColumns BlockColumnsOnRow(uint64_t rowTop, int columns) {
    const EditState& e = editState;
    if (e.blockStart != 0) {
        uint64_t lo = std::max(e.blockStart, rowTop), hi = std::min(e.blockEnd, rowTop + columns - 1);
        if (lo <= hi) return {static_cast<int>(lo - rowTop), static_cast<int>(hi - rowTop)};
    }
    return {columns, columns - 1};
}

void SetByteColours(uint64_t position) {
    const EditState& e = editState;
    if (e.blockStart != 0 && e.blockStart <= position && position <= e.blockEnd)
        SetTextColours(settings.colours[kSelectionForeground], settings.colours[kSelectionBackground]);
    else
        SetTextColours(settings.colours[kEditorForeground], settings.colours[kEditorBackground]);
}

namespace {

uint64_t PageBytes(const ByteView& view) { return uint64_t{kPageRows} * view.columns; }

size_t CursorIndex(const ByteView& view) {
    return size_t{view.columns} * editState.cursorRow + editState.cursorCol;
}

// Column and row from the cursor's distance to the page top; the caller keeps the cursor on the page.
void PlaceColumnAndRow(const ByteView& view) {
    EditState& e = editState;
    uint64_t offset = e.cursorPos >= e.pageTop ? e.cursorPos - e.pageTop : 0;
    e.cursorCol = static_cast<uint16_t>(offset % view.columns);
    e.cursorRow = static_cast<uint8_t>(std::min<uint64_t>(offset / view.columns, kPageRows - 1));
}

void EnterByteView(ViewLoop& loop, const ByteView& view, const ViewCommands& commands) {
    EditState& e = editState;
    e.nibble = 0;
    if (e.cursorPos < 1) e.cursorPos = 1;
    if (e.cursorPos > e.editableEnd && e.editableEnd >= 1) e.cursorPos = e.editableEnd;
    if (e.viewMode != e.prevViewMode) {
        // Coming from another view: the cursor's row becomes the page's first row.
        e.pageTop = view.operations->rowTop(e.cursorPos);
        e.cursorRow = 0;
        e.cursorCol = static_cast<uint16_t>((e.cursorPos - 1) % view.columns);
        e.prevViewMode = e.viewMode;
    } else {
        view.operations->sync();
    }
    BeginViewLoop(loop, commands);
}

void MoveCursor(ViewLoop& loop, const ByteView& view, uint64_t position, uint64_t top) {
    EditState& e = editState;
    // One frame: the old mark's removal alone would go out first and hold the new one back a frame gap.
    FrameLock frame;
    view.operations->cursor(kCursorRestore);
    bool pageMoved = top != e.pageTop;
    e.cursorPos = position;
    e.pageTop = top;
    PlaceColumnAndRow(view);
    e.nibble = 0;
    view.operations->cursor(kCursorShow);
    if (pageMoved) loop.RequestRedraw(kRedrawPage);
}

// The nearer end of the block goes to p; a tie moves the end, so blockStart <= blockEnd holds.
void MoveBlockEnd(uint64_t p) {
    EditState& e = editState;
    auto distance = [](uint64_t a, uint64_t b) { return a > b ? a - b : b - a; };
    if (e.blockStart == 0) e.blockStart = e.blockEnd = p;
    else if (e.blockStart == e.blockEnd && p < e.blockStart) e.blockStart = p;
    else if (distance(p, e.blockStart) < distance(p, e.blockEnd)) e.blockStart = p;
    else e.blockEnd = p;
}

// One wheel step moves the page a row; the cursor keeps its file position unless it would leave the page.
void ScrollByteView(ViewLoop& loop, const ByteView& view, int step) {
    EditState& e = editState;
    const uint64_t row = view.columns;
    if (step > 0) {
        if (e.pageTop > row) {
            e.pageTop -= row;
            if (e.cursorPos < e.pageTop + PageBytes(view)) e.cursorRow++;
            else e.cursorPos -= row;
        }
    } else if (step < 0) {
        if (e.pageTop + PageBytes(view) <= e.editableEnd) {
            e.pageTop += row;
            if (e.cursorPos >= e.pageTop) e.cursorRow--;
            else e.cursorPos += row;
        }
    }
    if (step != 0) loop.RequestRedraw(kRedrawAll);
}

void StepCursorByte(ViewLoop& loop, const ByteView& view, int delta) {
    editState.fileSize = FileLength(inputFile);
    uint8_t b = static_cast<uint8_t>(pageBuffer[CursorIndex(view)] + delta);
    if (!WriteCursorByte(loop, view, b)) return;
    view.operations->cursor(kCursorRestore);
    view.drawCursorByte(b);
    view.operations->cursor(kCursorShow);
    RefreshPanelAfterEdit();
}

void EnterCursorCharacter(ViewLoop& loop, const ByteView& view, uint8_t code) {
    EditState& e = editState;
    e.fileSize = FileLength(inputFile);
    if (e.cursorPos > e.editableEnd) return;
    if (!WriteCursorByte(loop, view, code)) return;
    view.operations->cursor(kCursorRestore);
    view.drawCursorByte(code);
    e.nibble = 0;
    AdvanceCursorByte(loop, view);
    view.operations->cursor(kCursorShow);
    RefreshPanelAfterEdit();
}

// What a shared editor key's condition and action see.
struct ByteKeyFigures {
    ViewLoop& loop;
    const ByteView& view;
    uint64_t end, row, page;
    uint16_t lastCol;
    uint8_t lastRow;
};

// The last byte of the file within reach, on which Ctrl+End puts the cursor; 1 for an empty file.
uint64_t LastReachableByte(const ByteKeyFigures& f) {
    return std::min(std::max<uint64_t>(FileLength(inputFile), 1), f.end);
}

void StepOrTypeCursorByte(const ByteKeyFigures& f) {
    const EditState& e = editState;
    const std::string& key = f.loop.key;
    if (e.writeEnabled && !e.charInputMode) StepCursorByte(f.loop, f.view, key == "-" ? -1 : 1);
    else if (e.writeEnabled) EnterCursorCharacter(f.loop, f.view, static_cast<uint8_t>(key[0]));
}

// A key both editors share, the condition under which it acts (nullptr: always) and its action.
struct ByteKeyRow {
    const char* key;
    bool (*when)(const ByteKeyFigures& f);
    void (*action)(const ByteKeyFigures& f);
};

const ByteKeyRow kByteKeyRows[] = {
    {kKeyUp, [](const ByteKeyFigures& f) { return editState.cursorPos > f.row; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         MoveCursor(f.loop, f.view, e.cursorPos - f.row, e.cursorRow > 0 ? e.pageTop : e.pageTop - f.row);
     }},
    {kKeyDown, [](const ByteKeyFigures& f) { return editState.cursorPos + f.row <= f.end; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         MoveCursor(f.loop, f.view, e.cursorPos + f.row, e.cursorRow < f.lastRow ? e.pageTop : e.pageTop + f.row);
     }},
    {kKeyLeft, [](const ByteKeyFigures&) { return editState.cursorPos > 1; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         MoveCursor(f.loop, f.view, e.cursorPos - 1,
                    e.cursorCol == 0 && e.cursorRow == 0 ? e.pageTop - f.row : e.pageTop);
     }},
    {kKeyRight, [](const ByteKeyFigures& f) { return editState.cursorPos < f.end; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         MoveCursor(f.loop, f.view, e.cursorPos + 1,
                    e.cursorCol == f.lastCol && e.cursorRow == f.lastRow ? e.pageTop + f.row : e.pageTop);
     }},
    {kKeyPageUp, [](const ByteKeyFigures&) { return editState.pageTop > 1; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         if (e.pageTop > f.page) MoveCursor(f.loop, f.view, e.cursorPos - f.page, e.pageTop - f.page);
         else MoveCursor(f.loop, f.view, e.cursorPos - e.pageTop + 1, 1);
         f.loop.RequestRedraw(kRedrawPage);
     }},
    {kKeyPageDown, [](const ByteKeyFigures& f) { return editState.pageTop + f.page <= f.end; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         MoveCursor(f.loop, f.view, std::min(e.cursorPos + f.page, f.end), e.pageTop + f.page);
         f.loop.RequestRedraw(kRedrawPage);
     }},
    // Column 0 first; a second Home goes to the page's first byte.
    {kKeyHome, [](const ByteKeyFigures&) { return editState.cursorCol != 0 || editState.cursorRow != 0; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         uint64_t r = e.cursorCol != 0 ? e.cursorRow : 0;
         MoveCursor(f.loop, f.view, e.pageTop + f.row * r, e.pageTop);
     }},
    {kKeyCtrlA, [](const ByteKeyFigures&) { return editState.cursorPos > 1; },
     [](const ByteKeyFigures& f) {
         MoveCursor(f.loop, f.view, 1, 1);
         f.loop.RequestRedraw(kRedrawPage);
     }},
    {kKeyEnd,
     [](const ByteKeyFigures& f) { return editState.cursorCol != f.lastCol || editState.cursorRow != f.lastRow; },
     [](const ByteKeyFigures& f) {
         const EditState& e = editState;
         uint64_t r = e.cursorCol == f.lastCol ? f.lastRow : e.cursorRow;
         MoveCursor(f.loop, f.view, std::min(e.pageTop + f.row * r + f.lastCol, f.end), e.pageTop);
     }},
    // The last byte lands in the last row. An empty file has no last byte: the cursor stays on 1.
    {kKeyCtrlZ, [](const ByteKeyFigures& f) { return editState.cursorPos != LastReachableByte(f); },
     [](const ByteKeyFigures& f) {
         uint64_t last = LastReachableByte(f);
         uint64_t firstOfLastRow = f.page - f.row + 1;
         MoveCursor(f.loop, f.view, last, last < f.page ? 1 : (last - firstOfLastRow) / f.row * f.row + 1);
         f.loop.RequestRedraw(kRedrawPage);
     }},
    {"+", nullptr, StepOrTypeCursorByte},
    {"=", nullptr, StepOrTypeCursorByte},
    {"-", nullptr, StepOrTypeCursorByte},
};

// The keys both editors share, after the view's own; true when the loop returns.
bool HandleByteViewKey(ViewLoop& loop, const ByteView& view) {
    const std::string& key = loop.key;
    if (key.empty()) return false;
    if (view.ownKey != nullptr && view.ownKey(loop)) return false;
    const ByteKeyFigures f{loop, view, editState.editableEnd, view.columns, PageBytes(view),
                           static_cast<uint16_t>(view.columns - 1), kPageRows - 1};
    for (const ByteKeyRow& row : kByteKeyRows) {
        if (key != row.key) continue;
        if (row.when == nullptr || row.when(f)) row.action(f);
        return false;
    }
    const EditState& e = editState;
    if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
        if (e.writeEnabled && e.charInputMode) EnterCursorCharacter(loop, view, static_cast<uint8_t>(key[0]));
        return false;
    }
    return HandleViewHotKeyOrExit(loop) == ViewKeyResult::Leave;
}

}  // namespace

void RunByteView(const ByteView& view, const ViewCommands& commands) {
    ViewLoop loop;
    EnterByteView(loop, view, commands);
    ViewLoopHooks hooks;
    hooks.operations = view.operations;
    hooks.ctrlHomeEnd = true;
    hooks.panelFollowsKeys = true;
    hooks.redraw = [&view](uint8_t level) {
        ReadPageBuffer();
        view.operations->render();
        if (level == kRedrawAll) view.operations->drawPanel(1);
    };
    hooks.mouse = [&] {
        if (HandleViewMouse(loop)) view.workAreaMouse(loop);
    };
    hooks.wheel = [&] { ScrollByteView(loop, view, TakeWheelTurn(loop, false)); };
    hooks.key = [&] { return HandleByteViewKey(loop, view); };
    RunViewLoop(loop, hooks);
}

void ByteViewButtons(ViewLoop& loop, const ByteView& view, uint16_t col, uint8_t row, uint8_t nibble) {
    EditState& e = editState;
    const int buttons = loop.mouse.buttons;
    const uint64_t p = e.pageTop + uint64_t{view.columns} * row + col;
    if (buttons == 1 && loop.mouseLatch == 0) {
        // Every pass while held, so that dragging moves the cursor.
        if (col == e.cursorCol && row == e.cursorRow && nibble == e.nibble) return;
        view.operations->cursor(kCursorRestore);
        e.cursorCol = col;
        e.cursorRow = row;
        e.nibble = nibble;
        e.cursorPos = p;
        if (e.cursorPos > e.editableEnd) {
            e.cursorPos = e.editableEnd;
            PlaceColumnAndRow(view);
        }
        view.operations->cursor(kCursorShow);
        RefreshStatusPanel(0);
    } else if (buttons == 2 && loop.mouseLatch == 0) {
        MoveBlockEnd(std::min(p, e.editableEnd));
        loop.RequestRedraw(kRedrawPage);
        RefreshStatusPanel(1);
    } else if (buttons == 3 || buttons == 4) {
        e.blockStart = e.blockEnd = 0;
        loop.RequestRedraw(kRedrawPage);
        RefreshStatusPanel(1);
    } else {
        RefreshStatusPanel(0);
    }
}

bool WriteCursorByte(ViewLoop& loop, const ByteView& view, uint8_t b) {
    if (FileWrite(inputFile, editState.cursorPos, &b, 1) == 0) {
        pageBuffer[CursorIndex(view)] = b;
        return true;
    }
    view.operations->cursor(kCursorRestore);
    ShowFileProblem("Could not write to the file!");
    editState.fileSize = FileLength(inputFile);
    loop.mouseLatch = 255;
    loop.RequestRedraw(kRedrawAll);
    return false;
}

void AdvanceCursorByte(ViewLoop& loop, const ByteView& view) {
    EditState& e = editState;
    if (e.cursorPos >= e.editableEnd) return;
    e.cursorPos++;
    if (e.cursorCol + 1 < view.columns) {
        e.cursorCol++;
    } else {
        e.cursorCol = 0;
        if (e.cursorRow + 1 < kPageRows) {
            e.cursorRow++;
        } else {
            e.pageTop += view.columns;
            loop.RequestRedraw(kRedrawPage);
        }
    }
}

void RefreshPanelAfterEdit() {
    uint64_t length = FileLength(inputFile);
    if (length != editState.fileSize) {
        editState.fileSize = length;
        RefreshStatusPanel(1);
    } else {
        RefreshStatusPanel(0);
    }
}
