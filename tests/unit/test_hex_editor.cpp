/*
 * Runs the hex view against scripted keys and mouse states, then checks three things: the cursor
 * and page fields in editState, the bytes of the data file, and the picture, read back from the
 * frame buffer as text. A test calls Open, adjusts the state, queues input and calls Run, which
 * ends when the view returns or the script is used up. Input must be queued after Open, because
 * Open starts a new script. Some drawing tests skip Run and call ReadPageBuffer and RenderHexPage
 * directly. File positions count from 1 throughout, while the figures on screen count from 0.
 */
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/view_commands.h"
#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/screen_reader.h"
#include "tests/support/test_env.h"
#include "views/hex_editor.h"
#include "views/page_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A keyboard scan code, as the Hold and Release steps take, not a character.
constexpr int kCtrl = 29;

// The key with Ctrl held while the view reads it; released once the view has polled again.
void CtrlKey(const std::string& key) {
    ScriptStep hold, idle, release;
    hold.kind = ScriptStep::Hold;
    hold.scanCode = release.scanCode = kCtrl;
    idle.kind = ScriptStep::Idle;
    idle.polls = 1;
    release.kind = ScriptStep::Release;
    HeadlessScript({hold});
    HeadlessKeys(key);
    HeadlessScript({idle, release});
}

// High digit first and in upper case, as the view draws it: 0x9D gives "9D".
std::string HexPair(uint8_t b) {
    const char* hex = "0123456789ABCDEF";
    return std::string{hex[b >> 4], hex[b & 15]};
}

// Position p holds (p - 1) & 0xFF, so a cell's expected digits follow from its position: position
// 44 shows 2B. The values repeat after 256 bytes.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(i);
    return b;
}

// Mouse x of column c's character cell, and y of row r.
int CharX(int c) { return HexCharX(c) + 3; }
// Text rows are 16 pixels high and start at y 16; the extra 5 puts the pointer inside the row.
int RowY(int r) { return 16 + 16 * r + 5; }

class HexEditorTest : public ProgramDirTest {
protected:
    void TearDown() override {
        // Turns injected write failures off even when a test stopped early, before the base class
        // cleans up.
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }

    // A new script, beginning with the mouse state that the view reads on entry: inside, no button.
    static void Restart() {
        // Leaves editState and the file alone, so a test can enter the view again on the page,
        // cursor and block of the run before.
        HeadlessReset();
        HeadlessMouse(300, 100, 0, 0);
    }
    // A fresh run: the file written and open, writing as asked, growth off, the cursor at 1.
    void Open(const Bytes& bytes, bool writing) {
        Restart();
        SetDefaultSettings();
        if (fontBuffer.empty()) LoadFonts();
        // A copy of the glyphs, 8192 bytes or 256 glyphs of 32 bytes, which the cell readers below
        // match pixels against.
        editorFont.assign(EditorFont(), EditorFont() + 8192);
        OpenDataFile(bytes, writing);
        // Equal modes make the next Run count as re-entering, which keeps the page. Tests that
        // want the page anchored on the cursor set prevViewMode to 1 afterwards.
        editState.viewMode = editState.prevViewMode = 2;
    }
    // Runs the view until it returns (true) or its script has run out (false).
    bool Run() {
        // Running out of script is the normal end for a view that keeps waiting for input. Other
        // exceptions pass through and fail the test.
        try {
            RunHexEditor(kProgramCommands);
            return true;
        } catch (const HeadlessScriptEnd&) {
            BlinkHexCursor(0);  // the mark off, so that every cell reads back
            return false;
        }
    }
    // Reads the two hex digits of a cell in the normal or the selection colours; asking with
    // selected set is how the block tests check the highlighting along with the digits.
    std::string Pair(int c, int r, bool selected = false) const {
        return ReadCells(FrameBuffer(), kScreenWidth, HexPairX(c), 16 + 16 * r, 2, Fg(selected), Bg(selected),
                         editorFont);
    }
    std::string Char(int c, int r) const {
        return ReadCells(FrameBuffer(), kScreenWidth, HexCharX(c), 16 + 16 * r, 1, Fg(false), Bg(false), editorFont);
    }
    // The figure changes colour when the cursor is past the end of the file, so the caller must
    // say which colour to read.
    std::string FileSeekShown(bool outOfRange = false) const {
        return TrimBlanks(ScreenText(360, 332, 16, settings.colours[outOfRange ? kFigureOutOfRange : kFigureForeground], 0xFF202020));
    }
    Bytes File() const { return ReadBytes(Path("data.bin")); }

    static uint32_t Fg(bool selected) { return settings.colours[selected ? kSelectionForeground : kEditorForeground]; }
    static uint32_t Bg(bool selected) { return settings.colours[selected ? kSelectionBackground : kEditorBackground]; }

    std::vector<uint8_t> editorFont;
};

// Expected place of the cursor. The fields must agree: cursor = pageTop + 16 * row + col, as in
// 1761 + 128 + 11 = 1900. nibble is 0 on the high digit and 1 on the low one.
struct Where {
    uint64_t cursor, pageTop;
    int col, row;
    int nibble = 0;
};

void ExpectAt(const Where& w, const char* what) {
    EXPECT_EQ(editState.cursorPos, w.cursor) << what;
    EXPECT_EQ(editState.pageTop, w.pageTop) << what;
    EXPECT_EQ(editState.cursorCol, w.col) << what;
    EXPECT_EQ(editState.cursorRow, w.row) << what;
    EXPECT_EQ(editState.nibble, w.nibble) << what;
}

TEST_F(HexEditorTest, CursorMovesAndPageLimits) {
    struct Case {
        const char* what;
        size_t fileBytes;
        uint64_t cursor;  // set before entering; the page is anchored on it
        // A function, not a ready list of input, because Open resets the script for every case and
        // would drop steps queued earlier.
        std::function<void()> script;
        Where expected;
    };
    // A page shows 16 rows of 16 bytes. In "PgDn clamps to the end" position 300 is anchored at
    // page 289, four Downs reach 364, and a page further would be 620, which is cut to 600: 545 +
    // 3 * 16 + 7. The wheel moves the page and leaves the cursor's position alone until it would
    // leave the page; then the cursor keeps its column and rides on the edge row, so scrolling up
    // from 1000 ends at 1 + 15 * 16 + 7 = 248.
    const Case cases[] = {
        {"Down near the end of a 100-byte file", 100, 90, [] { HeadlessKeys(kKeyDown); }, {90, 81, 9, 0}},
        {"End twice clamps to the last byte", 100, 1, [] { HeadlessKeys(std::string(kKeyEnd) + kKeyEnd); }, {100, 1, 3, 6}},
        {"End goes to column 15 first", 100, 1, [] { HeadlessKeys(kKeyEnd); }, {16, 1, 15, 0}},
        {"PgDn with no page beyond", 100, 5, [] { HeadlessKeys(kKeyPageDown); }, {5, 1, 4, 0}},
        {"PgDn then PgUp", 1000, 5, [] { HeadlessKeys(std::string(kKeyPageDown) + kKeyPageUp); }, {5, 1, 4, 0}},
        {"PgDn clamps to the end", 600, 300, [] { HeadlessKeys(std::string(kKeyDown) + kKeyDown + kKeyDown + kKeyDown + kKeyPageDown); },
         {600, 545, 7, 3}},
        {"Up from row 0 scrolls a row", 1000, 40, [] { HeadlessKeys(kKeyUp); }, {24, 17, 7, 0}},
        {"Left wraps to the row above", 1000, 33, [] { HeadlessKeys(kKeyLeft); }, {32, 17, 15, 0}},
        {"Right at the last byte", 100, 100, [] { HeadlessKeys(kKeyRight); }, {100, 97, 3, 0}},
        {"Home goes to column 0, then to row 0", 1000, 40, [] { HeadlessKeys(std::string(kKeyDown) + kKeyHome); }, {49, 33, 0, 1}},
        {"Home twice", 1000, 40, [] { HeadlessKeys(std::string(kKeyDown) + kKeyHome + kKeyHome); }, {33, 33, 0, 0}},
        {"Ctrl+End on 1000 bytes", 1000, 1, [] { CtrlKey(kKeyEnd); }, {1000, 753, 7, 15}},
        {"Ctrl+Z on 100 bytes", 100, 1, [] { HeadlessKeys("\x1a"); }, {100, 1, 3, 6}},
        {"Ctrl+End on an empty file", 0, 1, [] { HeadlessKeys("\x1a"); }, {1, 1, 0, 0}},
        {"Ctrl+Home", 1000, 900, [] { CtrlKey(kKeyHome); }, {1, 1, 0, 0}},
        {"End after Ctrl was released", 1000, 900, [] { CtrlKey(kKeyHome); HeadlessKeys(kKeyEnd); }, {16, 1, 15, 0}},
        {"Ctrl+A", 1000, 900, [] { HeadlessKeys("\x01"); }, {1, 1, 0, 0}},
        {"the wheel down stops at the last full page", 1000, 20,
         [] { HeadlessSetIdleLimit(600); HeadlessMouse(300, 100, 0, -100); }, {756, 753, 3, 0}},
        {"the wheel up stops at the top, the cursor riding on row 15", 1000, 1000,
         [] { HeadlessSetIdleLimit(600); HeadlessMouse(300, 100, 0, 100); }, {248, 1, 7, 15}},
        {"one wheel step keeps the cursor's file position", 1000, 40, [] { HeadlessMouse(300, 100, 0, 1); },
         {40, 17, 7, 1}},
    };
    for (const Case& c : cases) {
        Open(Counting(c.fileBytes), false);
        editState.cursorPos = c.cursor;
        editState.prevViewMode = 1;  // entered from another view: the cursor's row on top
        c.script();
        EXPECT_FALSE(Run()) << c.what;
        ExpectAt(c.expected, c.what);
        // All input must have been taken; otherwise a view that stopped early could still match
        // the expected place.
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << c.what;
        // The figure is zero-based. Only the empty file has its cursor past the end here: position
        // 1 of 0 bytes, shown as 0.
        EXPECT_EQ(FileSeekShown(c.expected.cursor > c.fileBytes), std::to_string(c.expected.cursor - 1)) << c.what;
        if (c.expected.cursor <= c.fileBytes) {
            EXPECT_EQ(Pair(c.expected.col, c.expected.row), HexPair(static_cast<uint8_t>(c.expected.cursor - 1)))
                << c.what;
        }
    }

    // Entered with the pointer outside, the first count read inside is where the wheel starts.
    Open(Counting(1000), false);
    editState.cursorPos = 40;
    // Drops the mouse state that Open queued, so the view really starts with the pointer outside.
    HeadlessReset();
    HeadlessMouseOutside();
    HeadlessMouse(300, 100, 0, 5);
    EXPECT_FALSE(Run());
    ExpectAt({40, 1, 7, 2}, "no step from an unknown count");
}

TEST_F(HexEditorTest, EnteringAnchorsOnTheCursorAndReEnteringKeepsThePage) {
    Open(Counting(2000), false);
    // Rows start at positions 1, 17, 33 and so on; the one holding 1000 starts at 993, which
    // becomes the top of the page.
    editState.cursorPos = 1000;
    editState.prevViewMode = 1;
    EXPECT_FALSE(Run());
    ExpectAt({1000, 993, 7, 0}, "from the plain view");
    EXPECT_EQ(editState.prevViewMode, 2);
    EXPECT_EQ(Pair(0, 0), "E0") << "position 993 holds 992 & 0xFF";

    // A Blocks command moved the cursor on the same page: the page stays and the mark follows.
    editState.cursorPos = 1030;
    // Not Open, which would load a new file and start a fresh run; the page at 993 has to survive.
    Restart();
    EXPECT_FALSE(Run());
    ExpectAt({1030, 993, 5, 2}, "re-entered");
    // A cursor moved far away re-centres the page with its row ninth.
    editState.cursorPos = 1900;
    Restart();
    // The row of 1900 starts at 1889; eight rows less, 128 bytes, gives the page top 1761.
    EXPECT_FALSE(Run());
    ExpectAt({1900, 1761, 11, 8}, "re-entered far away");
}

TEST_F(HexEditorTest, ValueEditWritesNibblesAndSteps) {
    struct Case {
        const char* what;
        Bytes file;
        std::string keys;
        Bytes expectFile;
        Where expected;
    };
    // A digit replaces half a byte and moves on by half a byte: 4 on FF gives 4F with the low
    // digit next, and 1 then gives 41 and steps to the next byte. Plus and minus change the whole
    // byte, wrap between FF and 00 and leave the cursor in place. At the last byte there is
    // nowhere to step, so the cursor stays and returns to the high digit.
    const Case cases[] = {
        {"4 on 0xFF", {0xFF, 0x10}, "4", {0x4F, 0x10}, {1, 1, 0, 0, 1}},
        {"4 then 1 on 0xFF", {0xFF, 0x10}, "41", {0x41, 0x10}, {2, 1, 1, 0, 0}},
        {"lower-case digits", {0xFF, 0x10}, "ab", {0xAB, 0x10}, {2, 1, 1, 0, 0}},
        {"Right at the high digit takes the low one", {0xFF, 0x10}, std::string(kKeyRight) + "7", {0xF7, 0x10}, {2, 1, 1, 0, 0}},
        {"Left at a high digit goes to the previous byte's high digit", {0xFF, 0x10}, std::string(kKeyRight) + kKeyRight + kKeyLeft + "5",
         {0x5F, 0x10}, {1, 1, 0, 0, 1}},
        {"+ on 0xFF", {0xFF}, "+", {0x00}, {1, 1, 0, 0}},
        {"= is +", {0x41}, "==", {0x43}, {1, 1, 0, 0}},
        {"- on 0x00", {0x00}, "-", {0xFF}, {1, 1, 0, 0}},
        {"the last byte keeps the cursor", {0x00, 0x00}, std::string(kKeyRight) + kKeyRight + "12", {0x00, 0x12}, {2, 1, 1, 0}},
        {"letters other than digits do nothing", {0x00}, "xyz ", {0x00}, {1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Open(c.file, true);
        HeadlessKeys(c.keys);
        EXPECT_FALSE(Run()) << c.what;
        // The run ended without leaving the view, so the bytes must reach the file as they are
        // typed.
        EXPECT_EQ(File(), c.expectFile) << c.what;
        ExpectAt(c.expected, c.what);
        for (size_t i = 0; i < c.expectFile.size(); i++) {
            uint8_t b = c.expectFile[i];
            EXPECT_EQ(Pair(static_cast<int>(i), 0), HexPair(b)) << c.what;
            // Checks the character column only for visible ASCII, where a glyph can be read back
            // as one definite character.
            if (b >= 0x21 && b < 0x7F) {
                EXPECT_EQ(Char(static_cast<int>(i), 0), std::string(1, static_cast<char>(b))) << c.what;
            }
        }
    }
}

TEST_F(HexEditorTest, CharacterInputAndGrowth) {
    Open({0x00, 0x00}, true);
    editState.charInputMode = kOn;
    editState.growAllowed = kOn;
    // Must come after growAllowed is set, since the editable end is worked out from the state.
    editState.editableEnd = EditableEndFor(editState);
    // Two characters replace the existing bytes and two lengthen the file. In character input the
    // plus sign is stored as text instead of adding one to the byte.
    HeadlessKeys("Hi+9");
    EXPECT_FALSE(Run());
    EXPECT_EQ(File(), (Bytes{'H', 'i', '+', '9'})) << "writes past the end lengthen the file";
    EXPECT_EQ(editState.fileSize, 4u);
    // The cursor now stands one past the four bytes, on the place where the next character would
    // go.
    ExpectAt({5, 1, 4, 0}, "after four characters");
    EXPECT_EQ(Char(1, 0), "i");
    EXPECT_EQ(Pair(3, 0), "39");
    EXPECT_EQ(TrimBlanks(ScreenText(496, 332, 16, settings.colours[kFigureForeground], 0xFF202020)), "4") << "File Size follows";
    EXPECT_EQ(TrimBlanks(ScreenText(360, 332, 16, settings.colours[kFigureOutOfRange], 0xFF202020)), "4")
        << "File Seek of a cursor past the end is out of range";
}

TEST_F(HexEditorTest, WritingOffEditsNothingAndTheMarkCoversBothDigits) {
    Open({0x12, 0x34}, false);
    editState.charInputMode = kOn;
    // A mix of hex digits, plus and minus keys and plain characters, so each way of editing is
    // tried with writing off.
    HeadlessKeys("4+-=A z");
    EXPECT_FALSE(Run());
    EXPECT_EQ(File(), (Bytes{0x12, 0x34}));
    ExpectAt({1, 1, 0, 0}, "writing off");

    // The mark of a read-only view covers both digits; in value edit only the one taking the entry.
    for (bool writing : {false, true}) {
        Open({0x12, 0x34}, writing);
        ReadPageBuffer();
        RenderHexPage();  // ends with the mark shown
        uint32_t cursor = settings.colours[kEditorCursor];
        // A pair is two cells of 8 pixels: x + 2 lies in the high digit and x + 10 in the low one.
        // The second may have the cursor colour only when writing is off.
        EXPECT_EQ(ReadPixel(HexPairX(0) + 2, 16 + 10), cursor) << writing;
        EXPECT_EQ(ReadPixel(HexPairX(0) + 10, 16 + 10) == cursor, !writing) << writing;
        EXPECT_EQ(ReadPixel(HexCharX(0) + 4, 16 + 14), cursor) << writing;
        EXPECT_NE(ReadPixel(HexCharX(0) + 4, 16 + 15), cursor) << writing;
        BlinkHexCursor(0);
        EXPECT_EQ(Pair(0, 0), "12") << "the restore puts the cells back";
    }
}

TEST_F(HexEditorTest, MouseSetsTheCursorAndTheBlock) {
    // Right clicks at 50, 40, 44 and 47 of a page starting at 1: rows 3, 2, 2, 2.
    Open(Counting(300), false);
    // A click takes two mouse states, released and then pressed, because a button that is already
    // down on entry is ignored, as the last case of this test shows.
    auto rightClick = [](uint64_t p) {
        int c = static_cast<int>((p - 1) % 16), r = static_cast<int>((p - 1) / 16);
        HeadlessMouse(CharX(c), RowY(r), 0);
        HeadlessMouse(CharX(c), RowY(r), 2);
    };
    rightClick(50);
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.blockStart, 50u);
    EXPECT_EQ(editState.blockEnd, 50u);
    struct Step {
        uint64_t p, start, end;
    } steps[] = {{40, 40, 50}, {44, 44, 50}, {47, 44, 47}};
    for (const Step& s : steps) {
        Restart();
        rightClick(s.p);
        EXPECT_FALSE(Run());
        EXPECT_EQ(editState.blockStart, s.start) << s.p;
        EXPECT_EQ(editState.blockEnd, s.end) << s.p;
    }
    EXPECT_EQ(Pair(11, 2, true), "2B") << "position 44 in the block";
    EXPECT_EQ(Pair(10, 2), "2A") << "position 43 outside";
    // Both ends belong to the block, so 44 to 47 is 4 bytes.
    EXPECT_EQ(TrimBlanks(ScreenText(424, 412, 16, settings.colours[kFigureForeground], 0xFF202020)), "4") << "Block Size";

    // Left on the low digit of column 9 row 1, then in the gap at x 230 on row 4.
    Restart();
    // 13 pixels into the pair is on its low digit, hence nibble 1. Row 4 and column 9 then give
    // position 1 + 64 + 9 = 74.
    HeadlessMouse(HexPairX(9) + 13, RowY(1), 0);
    HeadlessMouse(HexPairX(9) + 13, RowY(1), 1);
    HeadlessMouse(230, RowY(4), 1);
    EXPECT_FALSE(Run());
    ExpectAt({74, 1, 9, 4, 1}, "the gap takes the previous click's column and nibble");

    // Middle button clears the block, latched or not; a click past the editable end is clamped.
    Restart();
    HeadlessMouse(CharX(3), RowY(0), 4);
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.blockStart, 0u);
    Open(Counting(20), false);
    HeadlessMouse(CharX(8), RowY(5), 0);
    // Column 8 of row 5 would be position 89 in a file of 20 bytes.
    HeadlessMouse(CharX(8), RowY(5), 1);
    EXPECT_FALSE(Run());
    ExpectAt({20, 1, 3, 1}, "clamped to the last byte");
    Open(Counting(20), false);
    HeadlessMouse(CharX(8), RowY(1), 1);
    EXPECT_FALSE(Run());
    ExpectAt({1, 1, 0, 0}, "a button already down on entry is latched");
}

TEST_F(HexEditorTest, BlockRunsAndTheSeparatorTakeTheColoursOfColumn7) {
    Open(Counting(64), false);
    // Reads the separator between columns 7 and 8 in the given colours. It is highlighted when
    // column 7 is in the block: a start at 5 covers it, a start at 9 does not.
    auto separator = [](bool selected) {
        return ReadCells(FrameBuffer(), kScreenWidth, 232, 16, 1, Fg(selected), Bg(selected),
                         std::vector<uint8_t>(EditorFont(), EditorFont() + 8192));
    };
    editState.blockStart = 5;   // columns 4..11 of row 0
    editState.blockEnd = 12;
    ReadPageBuffer();
    RenderHexPage();
    BlinkHexCursor(0);
    EXPECT_EQ(Pair(3, 0), "03");
    EXPECT_EQ(Pair(4, 0, true), "04");
    EXPECT_EQ(Pair(11, 0, true), "0B");
    EXPECT_EQ(Pair(12, 0), "0C");
    EXPECT_EQ(separator(true), "-");
    EXPECT_EQ(Pair(0, 1), "10") << "the next row is outside";

    editState.blockStart = 9;  // columns 8..11: column 7 stays outside
    ReadPageBuffer();
    RenderHexPage();
    BlinkHexCursor(0);
    EXPECT_EQ(separator(false), "-");
    EXPECT_EQ(Pair(7, 0), "07");
    EXPECT_EQ(Pair(8, 0, true), "08");

    editState.blockStart = 1;  // the whole page and beyond, bytes past the end shown as 00
    editState.blockEnd = 1000;
    ReadPageBuffer();
    RenderHexPage();
    BlinkHexCursor(0);
    // Position 256 lies past the 64 bytes of the file but inside the block, so the filler is
    // highlighted too.
    EXPECT_EQ(Pair(15, 15, true), "00");
    EXPECT_EQ(separator(true), "-");
}

// The page draws every pixel of its rows, whatever the frame held before: the same frame comes
// out over the view's background as over other colours, with a block inside, across and past rows.
TEST_F(HexEditorTest, ThePageDrawsEveryPixelOfItsRows) {
    Open(Counting(300), false);
    // In turn: no block, a block within one row, one that starts and ends in the middle of rows,
    // and one that runs past the page.
    const struct {
        uint64_t start, end;
    } blocks[] = {{0, 0}, {5, 12}, {9, 200}, {1, 1000}};
    for (const auto& b : blocks) {
        editState.blockStart = b.start;
        editState.blockEnd = b.end;
        ReadPageBuffer();
        std::vector<uint32_t> first;
        for (uint32_t before : {settings.colours[kEditorBackground], 0xFF123456u, 0xFFFFFFFFu}) {
            std::fill(FrameBuffer() + 16 * kScreenWidth, FrameBuffer() + 272 * kScreenWidth, before);
            RenderHexPage();
            BlinkHexCursor(0);
            const std::vector<uint32_t> rows(FrameBuffer() + 16 * kScreenWidth, FrameBuffer() + 272 * kScreenWidth);
            if (first.empty()) first = rows;
            ASSERT_TRUE(rows == first) << "block " << b.start << ".." << b.end << ", frame " << std::hex << before;
        }
    }
}

TEST_F(HexEditorTest, AFailedWriteIsReportedAndThePageShowsTheFile) {
    Open({0xFF, 0x10}, true);
    // Makes the write for the typed digit fail; -1 turns the failure off again.
    InjectWriteFailure(0);
    HeadlessKeys("4");
    HeadlessKeys("\r");  // dismisses the message
    EXPECT_FALSE(Run());
    InjectWriteFailure(-1);
    EXPECT_EQ(File(), (Bytes{0xFF, 0x10}));
    EXPECT_EQ(Pair(0, 0), "FF") << "the page was read again";
    EXPECT_EQ(editState.nibble, 0) << "the cursor did not move on";
    // The buffer counts from 0, so this is position 1. Had the refused digit stayed in memory, it
    // would read 4F here.
    EXPECT_EQ(pageBuffer[0], 0xFF);
}

TEST_F(HexEditorTest, EscLeavesAtOnceOrAsksWhileABackupIsPending) {
    Open(Counting(100), false);
    HeadlessKeys("\x1b");
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 0);

    Open(Counting(100), false);
    editState.backupPending = kOn;
    // With a backup pending Esc opens a question, and y answers it; without the y the view would
    // still be waiting.
    HeadlessKeys("\x1b" "y");
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 0);

    // Refused with the No button: the page comes back and the held button does not move the cursor.
    Open(Counting(256), false);
    editState.backupPending = kOn;
    HeadlessKeys("\x1b");
    HeadlessMouse(340, 170, 0);
    // The button goes down on No and is not released. The same point lies on row 9 of the page, so
    // a press carried over to the view would move the cursor from 1.
    HeadlessMouse(340, 170, 1);
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.viewMode, 2);
    ExpectAt({1, 1, 0, 0}, "refused");
    // Position 1 + 9 * 16 + 13 = 158 holds 157, which is 9D.
    EXPECT_EQ(Pair(13, 9), "9D") << "the page is drawn again where the question was";

    Open(Counting(100), false);
    // Special keys arrive as two characters, 0xFF and a code. This one leaves the view just as Esc
    // does.
    HeadlessKeys("\xff" "k");
    EXPECT_TRUE(Run()) << "the window's close button";
    EXPECT_EQ(editState.viewMode, 0);
}

TEST_F(HexEditorTest, HotKeysChangeTheView) {
    Open(Counting(100), false);
    // This key returns from the view with another mode set, so the caller can tell a change of
    // view from leaving, which sets 0.
    HeadlessKeys("\xff" "<");
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 1);
    Open(Counting(100), false);
    HeadlessKeys("\t" "\xff" "R" "\xff" "S");  // Tab goes to the hot keys and does nothing; Ins, Del nothing
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.viewMode, 2);
    ExpectAt({1, 1, 0, 0}, "ignored keys");
}

}  // namespace
