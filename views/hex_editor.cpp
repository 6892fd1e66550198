/*
 * Draws the page as hex pairs with their characters beside them, and turns clicks and typed digits
 * into cursor moves and byte edits. RunHexEditor passes kHexByteView to the shared loop, which is
 * given the drawing, mouse and key functions as pointers. Position, page and digit are shared in
 * editState, the bytes in pageBuffer, the blinking mark in hexCursor. The mark has to come off
 * before the cells under it are redrawn.
 */
#include "views/hex_editor.h"

#include <algorithm>
#include <string>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/page_buffer.h"
#include "views/status_panel.h"

namespace {

constexpr int kRows = 16;
constexpr int kColumns = 16;
constexpr uint64_t kPageBytes = 256;


uint32_t Colour(int slot) { return settings.colours[slot]; }

// The blinking mark: drawn over the cells under the cursor and undone from copies of them.
struct HexCursorState {
    CursorBlink blink;
    // Set by the first save and not cleared afterwards; until then a restore draws nothing, as the
    // images hold no cells yet.
    bool saved = false;
    int charX = 0, pairX = 0, y = 0;  // where the copies were taken
    ImageBuffer charCell = CreateImage(8, 16);
    ImageBuffer pairCells = CreateImage(16, 16);
};
HexCursorState hexCursor;

EditState& E() { return editState; }

bool ValueEdit() { return E().writeEnabled && !E().charInputMode; }

std::string HexDigits(uint8_t b) {
    const char* digits = "0123456789ABCDEF";
    return {digits[b >> 4], digits[b & 15]};
}

int CursorY() { return 16 + 16 * E().cursorRow; }
size_t CursorIndex() { return 16u * E().cursorRow + E().cursorCol; }

// Positions count from 1, so rows begin at 1, 17, 33: position 16 gives 1 and position 17 gives
// 17. A position of 0 is taken as 1, or the unsigned subtraction would wrap.
uint64_t HexRowTop(uint64_t position) { return ((std::max<uint64_t>(position, 1) - 1) & ~uint64_t{15}) + 1; }

void RestoreCursorCells() {
    if (!hexCursor.saved) return;
    DrawImage(hexCursor.charCell, hexCursor.charX, hexCursor.y);
    DrawImage(hexCursor.pairCells, hexCursor.pairX, hexCursor.y);
}

void DrawCursorMark() {
    const HexCursorState& s = hexCursor;
    uint32_t colour = Colour(kEditorCursor);
    FrameLock lock;
    // The mark must stay inside the cells that were copied, or a restore would leave parts of it
    // behind.
    FillRect(s.charX, s.y + 8, s.charX + 7, s.y + 14, colour);
    if (ValueEdit()) {
        int x = s.pairX + 8 * E().nibble;
        FillRect(x, s.y + 8, x + 7, s.y + 14, colour);
    } else {
        FillRect(s.pairX, s.y + 8, s.pairX + 15, s.y + 14, colour);
    }
}

// The cells of columns from..to of row r in one colour pair; the separator goes with column 7.
void DrawHexRun(int r, int from, int to) {
    if (from > to) return;
    std::string pairs, chars;
    for (int c = from; c <= to; c++) {
        uint8_t b = pageBuffer[16 * r + c];
        pairs += HexDigits(b);
        pairs += '\0';
        // These four characters bridge the 32 extra pixels between columns 7 and 8. The length is
        // given because the literal begins with a zero and would otherwise count as empty.
        if (c == 7) pairs += std::string("\0-\0\0", 4);
        chars += static_cast<char>(b);
    }
    // The first byte's colours serve the whole run, so a run must not cross an edge of the block.
    SetByteColours(E().pageTop + 16 * static_cast<uint64_t>(r) + static_cast<uint64_t>(from));
    uint16_t y = static_cast<uint16_t>(16 + 16 * r);
    DrawText(static_cast<uint16_t>(HexPairX(from)), y, pairs);
    DrawText(static_cast<uint16_t>(HexCharX(from)), y, chars);
}

// Redraws the byte under the cursor after an edit, in its block or normal colours.
void DrawCursorByte(uint8_t b) {
    SetByteColours(E().cursorPos);
    currentFont = EditorFont();
    uint16_t y = static_cast<uint16_t>(CursorY());
    FrameLock lock;
    DrawText(static_cast<uint16_t>(HexCharX(E().cursorCol)), y, std::string(1, static_cast<char>(b)));
    DrawText(static_cast<uint16_t>(HexPairX(E().cursorCol)), y, HexDigits(b));
}

// Declared ahead because kHexByteView points to both handlers, while they in turn use
// kHexByteView.
void HexWorkAreaMouse(ViewLoop& loop);
bool HexOwnKey(ViewLoop& loop);

const ByteView kHexByteView = {&kHexViewOperations, kColumns, DrawCursorByte, HexWorkAreaMouse, HexOwnKey};

void HexWorkAreaMouse(ViewLoop& loop) {
    const MouseState& m = loop.mouse;
    int r = (m.y - 16) / 16;
    int c, nibble;
    bool fromX = true;
    if (m.x >= 480 && m.x <= 607) {
        c = (m.x - 480) / 8;
        nibble = 0;
    } else if (m.x >= 32 && m.x <= 223) {
        c = (m.x - 32) / 24;
        // Half cells of 12 pixels are counted and the lowest bit taken: x 50 is 18 pixels in, so
        // column 0 and, from 18 / 12 = 1, the second digit.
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
    if (fromX && loop.mouseLatch == 0) {
        if (m.buttons == 1) {
            loop.lastClickCol = static_cast<uint16_t>(c);
            loop.lastClickNibble = static_cast<uint8_t>(nibble);
        } else if (m.buttons == 2) {
            // The right button stores the column alone, so the digit of the last left click stays.
            loop.lastClickCol = static_cast<uint16_t>(c);
        }
    }
    ByteViewButtons(loop, kHexByteView, static_cast<uint16_t>(c), static_cast<uint8_t>(r),
                    static_cast<uint8_t>(nibble));
}

void SetNibble(uint8_t nibble) {
    BlinkHexCursor(kCursorRestore);
    E().nibble = nibble;
    BlinkHexCursor(kCursorShow);
}

void HexDigitEntry(ViewLoop& loop, uint8_t digit) {
    EditState& e = E();
    // The length is taken before the write, so RefreshPanelAfterEdit can tell whether the edit
    // changed it.
    e.fileSize = FileLength(inputFile);
    uint8_t b = pageBuffer[CursorIndex()];
    // One digit is replaced and the other kept: 0x3F with digit 10 becomes 0xAF at nibble 0 and
    // 0x3A at nibble 1.
    b = e.nibble == 0 ? static_cast<uint8_t>(16 * digit + (b & 15)) : static_cast<uint8_t>((b & 0xF0) + digit);
    if (!WriteCursorByte(loop, kHexByteView, b)) return;
    // The saved cells go back first; restored after the drawing, they would cover the new digits
    // with the old ones.
    BlinkHexCursor(kCursorRestore);
    DrawCursorByte(b);
    if (e.nibble == 1) {
        // At editableEnd the cursor stays, so the next digit typed replaces the first digit of the
        // same byte.
        e.nibble = 0;
        AdvanceCursorByte(loop, kHexByteView);
    } else {
        e.nibble = 1;
    }
    BlinkHexCursor(kCursorShow);
    RefreshPanelAfterEdit();
}

int HexDigitValue(const std::string& key) {
    if (key.size() != 1) return -1;
    char k = key[0];
    if (k >= '0' && k <= '9') return k - '0';
    if (k >= 'A' && k <= 'F') return k - 'A' + 10;
    if (k >= 'a' && k <= 'f') return k - 'a' + 10;
    return -1;
}

// In value edit Left and Right step between the two digits of a byte, and digits enter values.
bool HexOwnKey(ViewLoop& loop) {
    if (!ValueEdit()) return false;
    const std::string& key = loop.key;
    if (key == kKeyLeft && E().nibble == 1) {
        SetNibble(0);
        return true;
    }
    if (key == kKeyRight && E().nibble == 0) {
        SetNibble(1);
        return true;
    }
    int digit = HexDigitValue(key);
    if (digit < 0) return false;
    HexDigitEntry(loop, static_cast<uint8_t>(digit));
    return true;
}

}  // namespace

const ViewOperations kHexViewOperations = {BlinkHexCursor, RenderHexPage, SyncHexCursor, HexRowTop,
                                           RefreshStatusPanel, true, RunHexEditor};

void RunHexEditor(const ViewCommands& commands) { RunByteView(kHexByteView, commands); }

void RenderHexPage() {
    const EditState& e = E();
    currentFont = EditorFont();
    FrameLock lock;
    // The rows' text covers every cell of the pairs and the characters, so only the strips
    // beside them are filled; without a font the text draws nothing, and all is filled.
    const uint32_t background = Colour(kEditorBackground);
    const int bottom = 16 + 16 * kRows - 1;
    if (currentFont) {
        FillRect(0, 16, HexPairX(0) - 1, bottom, background);
        FillRect(HexPairX(kColumns - 1) + 24, 16, HexCharX(0) - 1, bottom, background);
        FillRect(HexCharX(kColumns - 1) + 8, 16, kScreenWidth - 1, bottom, background);
    } else {
        FillRect(0, 16, kScreenWidth - 1, bottom, background);
    }
    for (int r = 0; r < kRows; r++) {
        uint64_t rowTop = e.pageTop + 16 * static_cast<uint64_t>(r);
        const auto [inFrom, inTo] = BlockColumnsOnRow(rowTop, kColumns);
        // The row is drawn in up to three runs: a block in columns 3 to 5 gives 0-2, 3-5 and 6-15.
        // When the block misses the row, from is 16 and to is 15, so the first run takes the whole
        // row and the other two are empty.
        DrawHexRun(r, 0, std::min(inFrom, kColumns) - 1);
        DrawHexRun(r, inFrom, inTo);
        DrawHexRun(r, std::max(inTo + 1, inFrom), kColumns - 1);
    }
    BlinkHexCursor(kCursorShow);
    BlinkHexCursor(kCursorBlink);
}

void SyncHexCursor() {
    EditState& e = E();
    if (e.cursorPos < 1) e.cursorPos = 1;
    // The first test guards the unsigned subtraction in the second. A cursor still on the page
    // leaves pageTop alone, so the page does not jump.
    if (e.pageTop > e.cursorPos || e.cursorPos - e.pageTop > kPageBytes - 1) {
        // Position 1000 gives row top 993, then page top 865; the distance of 135 makes row 8,
        // column 7.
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
    switch (TakeBlinkAction(s.blink, mode)) {
    case BlinkAction::Save:
        // The coordinates are stored with the copies, and the restore and the mark use them rather
        // than the cursor, which may have moved since.
        s.charX = HexCharX(E().cursorCol);
        s.pairX = HexPairX(E().cursorCol);
        s.y = CursorY();
        CopyScreenToImage(s.charCell, s.charX, s.y);
        CopyScreenToImage(s.pairCells, s.pairX, s.y);
        s.saved = true;
        break;
    case BlinkAction::Restore: RestoreCursorCells(); break;
    case BlinkAction::DrawMark: DrawCursorMark(); break;
    case BlinkAction::None: break;
    }
}
