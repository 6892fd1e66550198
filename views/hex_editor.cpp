#include "views/hex_editor.h"

#include <algorithm>
#include <string>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/menu_bar.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/status_panel.h"

namespace {

constexpr int kRows = 16;
constexpr int kColumns = 16;
constexpr uint64_t kPageBytes = 256;

const std::string kUp = "\xff" "H", kDown = "\xff" "P", kLeft = "\xff" "K", kRight = "\xff" "M";
const std::string kPageUp = "\xff" "I", kPageDown = "\xff" "Q", kHome = "\xff" "G", kEnd = "\xff" "O";

uint32_t Colour(int slot) { return settings.colours[slot]; }
constexpr int kEditorForeground = 0, kEditorBackground = 1, kSelectionForeground = 2, kSelectionBackground = 3;
constexpr int kEditorCursor = 9;

// The blinking mark: drawn over the cells under the cursor and undone from copies of them.
struct HexCursorState {
    bool started = false;
    double blinkTime = 0;
    uint8_t blinkShown = 0;
    bool saved = false;
    int charX = 0, pairX = 0, y = 0;  // where the copies were taken
    ImageBuffer charCell = CreateImage(8, 16);
    ImageBuffer pairCells = CreateImage(16, 16);
};
HexCursorState hexCursor;

EditState& E() { return editState; }

bool ValueEdit() { return E().writeEnabled && !E().charInputMode; }

bool InBlock(uint64_t position) {
    return E().blockStart != 0 && E().blockStart <= position && position <= E().blockEnd;
}

void SetByteColours(bool selected) {
    if (selected) SetTextColours(Colour(kSelectionForeground), Colour(kSelectionBackground));
    else SetTextColours(Colour(kEditorForeground), Colour(kEditorBackground));
}

std::string HexDigits(uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

int CursorY() { return 16 + 16 * E().cursorRow; }
size_t CursorIndex() { return 16u * E().cursorRow + E().cursorCol; }

// Column and row from the cursor's distance to the page top; the caller keeps the cursor on the page.
void PlaceColumnAndRow() {
    uint64_t offset = E().cursorPos >= E().pageTop ? E().cursorPos - E().pageTop : 0;
    E().cursorCol = static_cast<uint16_t>(offset & 15);
    E().cursorRow = static_cast<uint8_t>(std::min<uint64_t>(offset / 16, kRows - 1));
}

uint64_t HexRowTop(uint64_t position) { return ((std::max<uint64_t>(position, 1) - 1) & ~uint64_t{15}) + 1; }

void RestoreCursorCells() {
    if (!hexCursor.saved) return;
    DrawImage(hexCursor.charCell, hexCursor.charX, hexCursor.y);
    DrawImage(hexCursor.pairCells, hexCursor.pairX, hexCursor.y);
}

void DrawCursorMark() {
    const HexCursorState& s = hexCursor;
    uint32_t colour = Colour(kEditorCursor);
    LockFrame();
    FillRect(s.charX, s.y + 8, s.charX + 7, s.y + 14, colour);
    if (ValueEdit()) {
        int x = s.pairX + 8 * E().nibble;
        FillRect(x, s.y + 8, x + 7, s.y + 14, colour);
    } else {
        FillRect(s.pairX, s.y + 8, s.pairX + 15, s.y + 14, colour);
    }
    UnlockFrame();
}

// The cells of columns from..to of row r in one colour pair; the separator goes with column 7.
void DrawHexRun(int r, int from, int to, bool selected) {
    if (from > to) return;
    std::string pairs, chars;
    for (int c = from; c <= to; c++) {
        uint8_t b = pageBuffer[16 * r + c];
        pairs += HexDigits(b);
        pairs += '\0';
        if (c == 7) pairs += std::string("\0-\0\0", 4);
        chars += static_cast<char>(b);
    }
    SetByteColours(selected);
    uint16_t y = static_cast<uint16_t>(16 + 16 * r);
    DrawText(static_cast<uint16_t>(HexPairX(from)), y, pairs);
    DrawText(static_cast<uint16_t>(HexCharX(from)), y, chars);
}

// Redraws the byte under the cursor after an edit, in its block or normal colours.
void DrawCursorByte(uint8_t b) {
    SetByteColours(InBlock(E().cursorPos));
    currentFont = EditorFont();
    uint16_t y = static_cast<uint16_t>(CursorY());
    LockFrame();
    DrawText(static_cast<uint16_t>(HexCharX(E().cursorCol)), y, std::string(1, static_cast<char>(b)));
    DrawText(static_cast<uint16_t>(HexPairX(E().cursorCol)), y, HexDigits(b));
    UnlockFrame();
}

class HexEditorLoop {
public:
    void Run();

private:
    ViewLoop loop;

    void Enter();
    void Redraw();
    void WorkAreaMouse();
    void WheelStep(int step);
    bool HandleKey();  // true: the loop returns
    void MoveTo(uint64_t position, uint64_t top);
    void SetNibble(uint8_t nibble);
    void AdvanceOneByte();
    bool WriteCursorByte(uint8_t b);
    void HexDigitEntry(uint8_t digit);
    void StepByte(int delta);
    void CharacterEntry(uint8_t code);
    void MoveBlockEnd(uint64_t p);
};

void HexEditorLoop::Enter() {
    EditState& e = E();
    e.nibble = 0;
    if (e.cursorPos < 1) e.cursorPos = 1;
    if (e.cursorPos > e.editableEnd && e.editableEnd >= 1) e.cursorPos = e.editableEnd;
    if (e.viewMode != e.prevViewMode) {
        // Coming from another view: the cursor's row becomes the page's first row.
        e.pageTop = HexRowTop(e.cursorPos);
        e.cursorRow = 0;
        e.cursorCol = static_cast<uint16_t>((e.cursorPos - 1) & 15);
        e.prevViewMode = e.viewMode;
    } else {
        SyncHexCursor();
    }
    BeginViewLoop(loop);
}

void HexEditorLoop::Redraw() {
    ReadPageBuffer();
    RenderHexPage();
    if (loop.pendingRedraw == kRedrawAll) RefreshStatusPanel(1);
    loop.pendingRedraw = kRedrawNone;
}

void HexEditorLoop::Run() {
    Enter();
    for (;;) {
        if (loop.pendingRedraw != kRedrawNone) Redraw();
        if (loop.hadKey) RefreshStatusPanel(0);
        BlinkHexCursor(kCursorBlink);
        PollViewInput(loop);
        loop.hadKey = !loop.key.empty();
        if (HandleViewMouse(loop)) WorkAreaMouse();
        WheelStep(TakeWheelStep(loop));
        if (HandleKey()) return;
        if (HandleMenuBar(loop.mouse.x, loop.mouse.y, loop.mouse.buttons) == 254) return;
    }
}

void HexEditorLoop::MoveTo(uint64_t position, uint64_t top) {
    BlinkHexCursor(kCursorRestore);
    bool pageMoved = top != E().pageTop;
    E().cursorPos = position;
    E().pageTop = top;
    PlaceColumnAndRow();
    E().nibble = 0;
    BlinkHexCursor(kCursorShow);
    if (pageMoved) loop.RequestRedraw(kRedrawPage);
}

void HexEditorLoop::SetNibble(uint8_t nibble) {
    BlinkHexCursor(kCursorRestore);
    E().nibble = nibble;
    BlinkHexCursor(kCursorShow);
}

void HexEditorLoop::WorkAreaMouse() {
    const MouseState& m = loop.mouse;
    EditState& e = E();
    int r = (m.y - 16) / 16;
    int c, nibble;
    bool fromX = true;
    if (m.x >= 480 && m.x <= 607) {
        c = (m.x - 480) / 8;
        nibble = 0;
    } else if (m.x >= 32 && m.x <= 223) {
        c = (m.x - 32) / 24;
        nibble = ((m.x - 32) / 12) & 1;
    } else if (m.x >= 256 && m.x <= 447) {
        c = (m.x - 256) / 24 + 8;
        nibble = ((m.x - 256) / 12) & 1;
    } else {
        // Margins, separator and the gap before the characters: the column of the previous click.
        c = loop.lastClickCol;
        nibble = loop.lastClickNibble;
        fromX = false;
    }

    if (m.buttons == 1 && loop.mouseLatch == 0) {
        if (fromX) {
            loop.lastClickCol = static_cast<uint16_t>(c);
            loop.lastClickNibble = static_cast<uint8_t>(nibble);
        }
        if (c == e.cursorCol && r == e.cursorRow && nibble == e.nibble) return;
        BlinkHexCursor(kCursorRestore);
        e.cursorCol = static_cast<uint16_t>(c);
        e.cursorRow = static_cast<uint8_t>(r);
        e.nibble = static_cast<uint8_t>(nibble);
        e.cursorPos = e.pageTop + 16 * static_cast<uint64_t>(r) + static_cast<uint64_t>(c);
        if (e.cursorPos > e.editableEnd) {
            e.cursorPos = e.editableEnd;
            PlaceColumnAndRow();
        }
        BlinkHexCursor(kCursorShow);
        RefreshStatusPanel(0);
    } else if (m.buttons == 2 && loop.mouseLatch == 0) {
        if (fromX) loop.lastClickCol = static_cast<uint16_t>(c);
        MoveBlockEnd(std::min(e.pageTop + 16 * static_cast<uint64_t>(r) + static_cast<uint64_t>(c), e.editableEnd));
        loop.RequestRedraw(kRedrawPage);
        RefreshStatusPanel(1);
    } else if (m.buttons == 3 || m.buttons == 4) {
        e.blockStart = e.blockEnd = 0;
        loop.RequestRedraw(kRedrawPage);
        RefreshStatusPanel(1);
    } else {
        RefreshStatusPanel(0);
    }
}

// The nearer end of the block goes to p; a tie moves the end, so blockStart <= blockEnd holds.
void HexEditorLoop::MoveBlockEnd(uint64_t p) {
    EditState& e = E();
    auto distance = [](uint64_t a, uint64_t b) { return a > b ? a - b : b - a; };
    if (e.blockStart == 0) e.blockStart = e.blockEnd = p;
    else if (e.blockStart == e.blockEnd && p < e.blockStart) e.blockStart = p;
    else if (distance(p, e.blockStart) < distance(p, e.blockEnd)) e.blockStart = p;
    else e.blockEnd = p;
}

void HexEditorLoop::WheelStep(int step) {
    EditState& e = E();
    if (step > 0) {
        if (e.pageTop > 16) {
            e.pageTop -= 16;
            if (e.cursorPos < e.pageTop + kPageBytes) e.cursorRow++;
            else e.cursorPos -= 16;
        }
    } else if (step < 0) {
        if (e.pageTop + kPageBytes <= e.editableEnd) {
            e.pageTop += 16;
            if (e.cursorPos >= e.pageTop) e.cursorRow--;
            else e.cursorPos += 16;
        }
    }
    if (step != 0) loop.RequestRedraw(kRedrawAll);
}

void HexEditorLoop::AdvanceOneByte() {
    EditState& e = E();
    if (e.cursorPos >= e.editableEnd) return;
    e.cursorPos++;
    if (e.cursorCol < kColumns - 1) {
        e.cursorCol++;
    } else {
        e.cursorCol = 0;
        if (e.cursorRow < kRows - 1) {
            e.cursorRow++;
        } else {
            e.pageTop += 16;
            loop.RequestRedraw(kRedrawPage);
        }
    }
}

// A write that fails is reported and the page re-read, so the screen shows only what the file holds.
bool HexEditorLoop::WriteCursorByte(uint8_t b) {
    if (FileWrite(inputFile, E().cursorPos, &b, 1) == 0) {
        pageBuffer[CursorIndex()] = b;
        return true;
    }
    BlinkHexCursor(kCursorRestore);
    ShowFileProblem("Could not write to the file!");
    E().fileSize = FileLength(inputFile);
    loop.mouseLatch = 255;
    loop.RequestRedraw(kRedrawAll);
    return false;
}

void HexEditorLoop::HexDigitEntry(uint8_t digit) {
    EditState& e = E();
    e.fileSize = FileLength(inputFile);
    uint8_t b = pageBuffer[CursorIndex()];
    b = e.nibble == 0 ? static_cast<uint8_t>(16 * digit + (b & 15)) : static_cast<uint8_t>((b & 0xF0) + digit);
    if (!WriteCursorByte(b)) return;
    BlinkHexCursor(kCursorRestore);
    DrawCursorByte(b);
    if (e.nibble == 1) {
        e.nibble = 0;
        AdvanceOneByte();
    } else {
        e.nibble = 1;
    }
    BlinkHexCursor(kCursorShow);
    uint64_t length = FileLength(inputFile);
    if (length != e.fileSize) {
        e.fileSize = length;
        RefreshStatusPanel(1);
    } else {
        RefreshStatusPanel(0);
    }
}

void HexEditorLoop::StepByte(int delta) {
    EditState& e = E();
    e.fileSize = FileLength(inputFile);
    uint8_t b = static_cast<uint8_t>(pageBuffer[CursorIndex()] + delta);
    if (!WriteCursorByte(b)) return;
    BlinkHexCursor(kCursorRestore);
    DrawCursorByte(b);
    BlinkHexCursor(kCursorShow);
    uint64_t length = FileLength(inputFile);
    if (length != e.fileSize) {
        e.fileSize = length;
        RefreshStatusPanel(1);
    } else {
        RefreshStatusPanel(0);
    }
}

void HexEditorLoop::CharacterEntry(uint8_t code) {
    EditState& e = E();
    e.fileSize = FileLength(inputFile);
    if (e.cursorPos <= e.editableEnd) {
        if (!WriteCursorByte(code)) return;
        BlinkHexCursor(kCursorRestore);
        DrawCursorByte(code);
        e.nibble = 0;
        AdvanceOneByte();
        BlinkHexCursor(kCursorShow);
    }
    uint64_t length = FileLength(inputFile);
    if (length > e.fileSize) {
        e.fileSize = length;
        RefreshStatusPanel(1);
    }
}

int HexDigitValue(const std::string& key) {
    if (key.size() != 1) return -1;
    char k = key[0];
    if (k >= '0' && k <= '9') return k - '0';
    if (k >= 'A' && k <= 'F') return k - 'A' + 10;
    if (k >= 'a' && k <= 'f') return k - 'a' + 10;
    return -1;
}

bool HexEditorLoop::HandleKey() {
    const std::string& key = loop.key;
    if (key.empty()) return false;
    EditState& e = E();
    const uint64_t end = e.editableEnd;

    if (key == kUp) {
        if (e.cursorPos > 16)
            MoveTo(e.cursorPos - 16, e.cursorRow > 0 ? e.pageTop : e.pageTop - 16);
    } else if (key == kDown) {
        if (e.cursorPos + 16 <= end)
            MoveTo(e.cursorPos + 16, e.cursorRow < kRows - 1 ? e.pageTop : e.pageTop + 16);
    } else if (key == kLeft) {
        if (ValueEdit() && e.nibble == 1) SetNibble(0);
        else if (e.cursorPos > 1)
            MoveTo(e.cursorPos - 1, e.cursorCol == 0 && e.cursorRow == 0 ? e.pageTop - 16 : e.pageTop);
    } else if (key == kRight) {
        if (ValueEdit() && e.nibble == 0) SetNibble(1);
        else if (e.cursorPos < end)
            MoveTo(e.cursorPos + 1,
                   e.cursorCol == kColumns - 1 && e.cursorRow == kRows - 1 ? e.pageTop + 16 : e.pageTop);
    } else if (key == kPageUp) {
        if (e.pageTop > 1) {
            if (e.pageTop > kPageBytes) MoveTo(e.cursorPos - kPageBytes, e.pageTop - kPageBytes);
            else MoveTo(e.cursorPos - e.pageTop + 1, 1);
            loop.RequestRedraw(kRedrawPage);
        }
    } else if (key == kPageDown) {
        if (e.pageTop + kPageBytes <= end) {
            MoveTo(std::min(e.cursorPos + kPageBytes, end), e.pageTop + kPageBytes);
            loop.RequestRedraw(kRedrawPage);
        }
    } else if (key == kHome) {
        if (e.cursorCol != 0 || e.cursorRow != 0) {
            uint64_t row = e.cursorCol != 0 ? e.cursorRow : 0;
            MoveTo(e.pageTop + 16 * row, e.pageTop);
        }
    } else if (key == "\x01") {
        if (e.cursorPos > 1) {
            MoveTo(1, 1);
            loop.RequestRedraw(kRedrawPage);
        }
    } else if (key == kEnd) {
        if (e.cursorCol != kColumns - 1 || e.cursorRow != kRows - 1) {
            uint64_t col = 15, row = e.cursorRow;
            if (e.cursorCol == kColumns - 1) row = 15;
            else col = 15;
            MoveTo(std::min(e.pageTop + 16 * row + col, end), e.pageTop);
        }
    } else if (key == "\x1a") {
        // An empty file has no last byte: the cursor stays on position 1.
        uint64_t last = std::min(std::max<uint64_t>(FileLength(inputFile), 1), end);
        if (e.cursorPos != last) {
            MoveTo(last, last <= 255 ? 1 : ((last - 241) & ~uint64_t{15}) + 1);
            loop.RequestRedraw(kRedrawPage);
        }
    } else if (int digit = HexDigitValue(key); digit >= 0) {
        if (ValueEdit()) HexDigitEntry(static_cast<uint8_t>(digit));
        else if (e.writeEnabled && e.charInputMode) CharacterEntry(static_cast<uint8_t>(key[0]));
    } else if (key == "+" || key == "=" || key == "-") {
        if (ValueEdit()) StepByte(key == "-" ? -1 : 1);
        else if (e.writeEnabled && e.charInputMode) CharacterEntry(static_cast<uint8_t>(key[0]));
    } else if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
        if (e.writeEnabled && e.charInputMode) CharacterEntry(static_cast<uint8_t>(key[0]));
    } else {
        return HandleViewHotKeyOrExit(loop) == ViewKeyResult::Leave;
    }
    return false;
}

}  // namespace

const ViewOperations kHexViewOperations = {BlinkHexCursor, RenderHexPage, SyncHexCursor, HexRowTop};

void RunHexEditor() {
    HexEditorLoop loop;
    loop.Run();
}

void RenderHexPage() {
    const EditState& e = E();
    currentFont = EditorFont();
    LockFrame();
    FillRect(0, 16, kScreenWidth - 1, 271, Colour(kEditorBackground));
    for (int r = 0; r < kRows; r++) {
        uint64_t rowTop = e.pageTop + 16 * static_cast<uint64_t>(r);
        int inFrom = kColumns, inTo = kColumns - 1;  // the block's columns on this row, none by default
        if (e.blockStart != 0) {
            uint64_t lo = std::max(e.blockStart, rowTop), hi = std::min(e.blockEnd, rowTop + 15);
            if (lo <= hi) {
                inFrom = static_cast<int>(lo - rowTop);
                inTo = static_cast<int>(hi - rowTop);
            }
        }
        DrawHexRun(r, 0, std::min(inFrom, kColumns) - 1, false);
        DrawHexRun(r, inFrom, inTo, true);
        DrawHexRun(r, std::max(inTo + 1, inFrom), kColumns - 1, false);
    }
    BlinkHexCursor(kCursorShow);
    BlinkHexCursor(kCursorBlink);
    UnlockFrame();
}

void SyncHexCursor() {
    EditState& e = E();
    if (e.cursorPos < 1) e.cursorPos = 1;
    if (e.pageTop > e.cursorPos || e.cursorPos - e.pageTop > kPageBytes - 1) {
        e.pageTop = HexRowTop(e.cursorPos);
        // The cursor's row becomes the ninth; near the start of the file the page starts at 1.
        if (e.pageTop > 128) e.pageTop -= 128;
    }
    e.cursorCol = static_cast<uint16_t>((e.cursorPos - e.pageTop) & 15);
    e.cursorRow = static_cast<uint8_t>((e.cursorPos - e.pageTop) / 16);
    e.nibble = 0;
}

void BlinkHexCursor(uint8_t mode) {
    HexCursorState& s = hexCursor;
    double now = ClockSeconds();
    if (!s.started) {
        s.started = true;
        s.blinkTime = now;
        s.blinkShown = 255;
    }
    if (mode == kCursorShow) {
        s.charX = HexCharX(E().cursorCol);
        s.pairX = HexPairX(E().cursorCol);
        s.y = CursorY();
        CopyScreenToImage(s.charCell, s.charX, s.y);
        CopyScreenToImage(s.pairCells, s.pairX, s.y);
        s.saved = true;
        s.blinkShown = 0;
        s.blinkTime = now - 0.25;
    } else if (mode == kCursorRestore) {
        RestoreCursorCells();
        s.blinkShown = 0;
    } else if (mode == kCursorBlink) {
        if (now - s.blinkTime < 0.2) return;
        s.blinkShown = s.blinkShown ? 0 : 255;
        s.blinkTime = now;
        if (s.blinkShown) DrawCursorMark();
        else RestoreCursorCells();
    }
}
