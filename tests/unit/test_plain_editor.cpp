/*
 * Runs the plain text view on small files without a screen or a user. A test opens a file, queues
 * keys and mouse states and runs the view until it returns or the script is used up. It then
 * checks editState, the characters and colours read back from the frame buffer and, for edits, the
 * bytes on disk. The page is 16 rows of 80 cells, one byte each, which is where most of the
 * expected positions come from. State is global and survives a Restart, which some tests use to
 * run the view again on what the last run left, while Open begins afresh.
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
#include "views/plain_editor.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A scan code, because Ctrl is a key held down beside another: plain End and Ctrl+End send the
// same key string and differ only in this one being held.
constexpr int kCtrl = 29;

// Takes a string because a special key is more than one byte long; the whole sequence is repeated.
std::string Repeat(const std::string& key, int n) {
    std::string keys;
    for (int i = 0; i < n; i++) keys += key;
    return keys;
}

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
    // The idle step keeps Ctrl down for one more poll. Were the release to follow the key
    // directly, Ctrl could be up again by the time the view looks at it.
    HeadlessScript({idle, release});
}

// Position p holds the letter 'A' + (p - 1) mod 26, so that every cell reads back as itself.
uint8_t LetterAt(uint64_t p) { return static_cast<uint8_t>('A' + (p - 1) % 26); }
// Index i is position i + 1, so position 1000 holds 'A' + 999 % 26 = 'L'. A row of 80 shifts the
// letters by 80 % 26 = 2, so a page drawn a row too high or too low shows other letters than
// expected.
Bytes Letters(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = LetterAt(i + 1);
    return b;
}

// Mouse x of column c and y of row r.
int ColX(int c) { return 8 * c + 3; }
// The text area starts at y 16 and a row is 16 pixels high; the added 5 puts the pointer inside
// the row and not on its border.
int RowY(int r) { return 16 + 16 * r + 5; }

class PlainEditorTest : public ProgramDirTest {
protected:
    void TearDown() override {
        // The injected failure is global. It is turned off here too, so that it cannot reach the
        // next test if this one stops early.
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }

    // A new script, beginning with the mouse state that the view reads on entry: inside, no button.
    static void Restart() {
        HeadlessReset();
        HeadlessMouse(300, 100, 0, 0);
    }
    // A fresh run: the file written and open, writing as asked, growth off, the cursor at 1.
    void Open(const Bytes& bytes, bool writing) {
        Restart();
        SetDefaultSettings();
        if (fontBuffer.empty()) LoadFonts();
        // Copied after the fonts are loaded, since ReadCells compares the drawn cells with these
        // glyphs.
        editorFont.assign(EditorFont(), EditorFont() + 8192);
        OpenDataFile(bytes, writing);
        // Equal modes stand for a re-entry, which keeps the page. Tests of the entry from another
        // view set prevViewMode to 2 afterwards, and the cursor's row then goes to the top.
        editState.viewMode = editState.prevViewMode = 1;
    }
    // Runs the view until it returns (true) or its script has run out (false).
    static bool Run(void (*view)(const ViewCommands&) = RunPlainEditor) {
        try {
            view(kProgramCommands);
            return true;
        } catch (const HeadlessScriptEnd&) {
            // The mark off, so that every cell reads back.
            if (view == RunPlainEditor) BlinkPlainCursor(0);
            else BlinkHexCursor(0);
            return false;
        }
    }
    // The cells are read in one pair of colours, the editor's or the selection's. A successful
    // match therefore proves both the character and whether the cell is drawn as part of the
    // block.
    std::string Cells(int c, int r, int count, bool selected = false) const {
        return ReadCells(FrameBuffer(), kScreenWidth, PlainCharX(c), 16 + 16 * r, count, Fg(selected), Bg(selected),
                         editorFont);
    }
    std::string Cell(int c, int r, bool selected = false) const { return Cells(c, r, 1, selected); }
    // The figure has another colour when the cursor lies outside the file, as with an empty file,
    // where the cursor is at 1 and the size is 0. Asking for the wrong colour gives no match.
    std::string FileSeekShown(bool outOfRange = false) const {
        return TrimBlanks(ScreenText(360, 332, 16, settings.colours[outOfRange ? kFigureOutOfRange : kFigureForeground], 0xFF202020));
    }
    // Read from disk rather than from pageBuffer, so it tells what was really written.
    Bytes File() const { return ReadBytes(Path("data.bin")); }

    static uint32_t Fg(bool selected) { return settings.colours[selected ? kSelectionForeground : kEditorForeground]; }
    static uint32_t Bg(bool selected) { return settings.colours[selected ? kSelectionBackground : kEditorBackground]; }

    std::vector<uint8_t> editorFont;
};

// Expected position. The members satisfy cursor = pageTop + 80 * row + col, with positions counted
// from 1: 721 + 80 * 15 + 79 = 2000.
struct Where {
    uint64_t cursor, pageTop;
    int col, row;
};

void ExpectAt(const Where& w, const std::string& what) {
    EXPECT_EQ(editState.cursorPos, w.cursor) << what;
    EXPECT_EQ(editState.pageTop, w.pageTop) << what;
    EXPECT_EQ(editState.cursorCol, w.col) << what;
    EXPECT_EQ(editState.cursorRow, w.row) << what;
}

// Each case enters from another view, so the page begins at the row of the given cursor and the
// script starts from row 0. A cursor of 700, for instance, gives page top 641 and column 59.
TEST_F(PlainEditorTest, CursorMovesAndPageLimits) {
    struct Case {
        const char* what;
        size_t fileBytes;
        uint64_t cursor;  // set before entering from another view: the cursor's row on top
        std::function<void()> script;
        Where expected;
    };
    // The string is captured by value because the returned function runs later, from the table,
    // when the argument is gone.
    auto keys = [](const std::string& k) { return [k] { HeadlessKeys(k); }; };
    // Worked examples: from 700, ten Downs lead to 1500 on page 641; PgDn makes the page 1921 and
    // the cursor 2780, which is cut to 2000, column 79 of row 0. A second PgDn from page 1281
    // would need 2561, past 2000 bytes, and does nothing. With 2001 bytes the wheel leaves page
    // 721, since it ends at 2000, and stops at 801, which ends at 2080. The raised idle limit
    // gives long wheel turns enough passes.
    const Case cases[] = {
        {"entering with the cursor at 1000", 2000, 1000, [] {}, {1000, 961, 39, 0}},
        {"Ctrl+End on 2000 bytes lands in row 15", 2000, 1, [] { CtrlKey(kKeyEnd); }, {2000, 721, 79, 15}},
        {"Ctrl+Z on 1279 bytes stays on the first page", 1279, 1, keys("\x1a"), {1279, 1, 78, 15}},
        {"Ctrl+Z on 1281 bytes", 1281, 1, keys("\x1a"), {1281, 81, 0, 15}},
        {"Ctrl+End on an empty file", 0, 1, keys("\x1a"), {1, 1, 0, 0}},
        {"Ctrl+A from far away", 2000, 1900, keys("\x01"), {1, 1, 0, 0}},
        {"Ctrl+Home", 2000, 1900, [] { CtrlKey(kKeyHome); }, {1, 1, 0, 0}},
        {"PgDn from the first page", 2000, 5, keys(kKeyPageDown), {1285, 1281, 4, 0}},
        {"a second PgDn has no page to go to", 2000, 5, keys(std::string(kKeyPageDown) + kKeyPageDown), {1285, 1281, 4, 0}},
        {"PgDn clamps the cursor to the end", 2000, 700, keys(Repeat(kKeyDown, 10) + kKeyPageDown), {2000, 1921, 79, 0}},
        {"PgUp near the top goes to the first page", 2000, 100, keys(kKeyPageUp), {20, 1, 19, 0}},
        {"PgUp by a page", 2000, 1500, keys(kKeyPageUp), {220, 161, 59, 0}},
        {"Up from row 0 scrolls a row", 2000, 200, keys(kKeyUp), {120, 81, 39, 0}},
        {"Up on the file's first row", 2000, 40, keys(kKeyUp), {40, 1, 39, 0}},
        {"Down below row 15 scrolls a row", 2000, 5, keys(Repeat(kKeyDown, 16)), {1285, 81, 4, 15}},
        {"Down past the end of a 100-byte file", 100, 30, keys(kKeyDown), {30, 1, 29, 0}},
        {"Left wraps to column 79 of the row above", 2000, 1, keys(std::string(kKeyDown) + kKeyLeft), {80, 1, 79, 0}},
        {"Left above row 0 scrolls", 2000, 81, keys(kKeyLeft), {80, 1, 79, 0}},
        {"Left at position 1", 2000, 1, keys(kKeyLeft), {1, 1, 0, 0}},
        {"Right wraps to the next row", 2000, 80, keys(kKeyRight), {81, 1, 0, 1}},
        {"Right below row 15 scrolls", 2000, 1, keys(std::string(kKeyEnd) + kKeyEnd + kKeyRight), {1281, 81, 0, 15}},
        {"Right at the last byte", 100, 100, keys(kKeyRight), {100, 81, 19, 0}},
        {"End goes to column 79 first", 2000, 5, keys(kKeyEnd), {80, 1, 79, 0}},
        {"End twice is clamped to the last byte", 100, 5, keys(std::string(kKeyEnd) + kKeyEnd), {100, 1, 19, 1}},
        {"Home goes to column 0", 2000, 5, keys(std::string(kKeyDown) + kKeyDown + kKeyHome), {161, 1, 0, 2}},
        {"Home twice goes to the page's first byte", 2000, 5, keys(std::string(kKeyDown) + kKeyHome + kKeyHome), {1, 1, 0, 0}},
        {"the wheel down goes on while the page ends within the file", 2001, 20,
         [] { HeadlessSetIdleLimit(600); HeadlessMouse(300, 100, 0, -100); }, {820, 801, 19, 0}},
        {"the wheel up stops at the top, the cursor riding on row 15", 2000, 2000,
         [] { HeadlessSetIdleLimit(600); HeadlessMouse(300, 100, 0, 100); }, {1280, 1, 79, 15}},
        {"one wheel step keeps the cursor's file position", 2000, 200, [] { HeadlessMouse(300, 100, 0, 1); },
         {200, 81, 39, 1}},
    };
    for (const Case& c : cases) {
        Open(Letters(c.fileBytes), false);
        editState.cursorPos = c.cursor;
        editState.prevViewMode = 2;
        c.script();
        EXPECT_FALSE(Run()) << c.what;
        ExpectAt(c.expected, c.what);
        // All steps must have been read; otherwise a case where the key has no effect could pass
        // without the key reaching the view.
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << c.what;
        EXPECT_EQ(FileSeekShown(c.expected.cursor > c.fileBytes), std::to_string(c.expected.cursor - 1)) << c.what;
        // An empty file leaves the cursor at 1, beyond its size of 0, and there is no letter to
        // read.
        if (c.expected.cursor <= c.fileBytes) {
            EXPECT_EQ(Cell(c.expected.col, c.expected.row), std::string(1, LetterAt(c.expected.cursor))) << c.what;
            EXPECT_EQ(Cell(0, 0), std::string(1, LetterAt(editState.pageTop))) << c.what << ": the page shown";
        }
    }
}

TEST_F(PlainEditorTest, ReEnteringKeepsThePageOrCentresAFarCursor) {
    Open(Letters(2000), false);
    editState.cursorPos = 100;  // on the first page, as a Blocks command may leave it
    EXPECT_FALSE(Run());
    // The page stays at 1 and the cursor goes to row 1. An entry from another view would have made
    // 81 the page top.
    ExpectAt({100, 1, 19, 1}, "same page");

    editState.cursorPos = 1720;  // column 39 of a far page: its row becomes the ninth
    Restart();
    EXPECT_FALSE(Run());
    // Position 1720 is in file row 1719 / 80 = 21, which starts at 1681. Eight rows above that
    // begin at 1681 - 640 = 1041, so the cursor is on screen row 8.
    ExpectAt({1720, 1041, 39, 8}, "far away");
    EXPECT_EQ(Cell(39, 8), std::string(1, LetterAt(1720)));
}

TEST_F(PlainEditorTest, SwitchingToTheHexViewAndBackKeepsTheFilePosition) {
    Open(Letters(2000), false);
    editState.cursorPos = 1000;
    editState.prevViewMode = 2;
    HeadlessKeys(kKeyF3);
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 2);
    ExpectAt({1000, 961, 39, 0}, "plain, before F3");

    Restart();
    HeadlessKeys(std::string(kKeyDown) + kKeyF2);  // one hex row down: position 1016
    EXPECT_TRUE(Run(RunHexEditor));
    EXPECT_EQ(editState.viewMode, 1);
    EXPECT_EQ(editState.prevViewMode, 2);
    // A hex row holds 16 bytes, so the page starts at 993 = 1 + 62 * 16 and the cursor is one row
    // and 7 columns further on: 993 + 16 + 7 = 1016.
    ExpectAt({1016, 993, 7, 1}, "hex, before F2");

    Restart();
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.prevViewMode, 1);
    // The hex page top 993 does not begin a row of 80, so the plain view works it out again from
    // the cursor: 1015 / 80 = 12, page top 1 + 12 * 80 = 961, column 55.
    ExpectAt({1016, 961, 55, 0}, "plain again: the cursor's row on top");
    EXPECT_EQ(Cell(55, 0), std::string(1, LetterAt(1016)));
    EXPECT_EQ(FileSeekShown(), "1015");
}

TEST_F(PlainEditorTest, EditsWriteTheFileAndTheCell) {
    // A case gives the file before and after together with the two modes that decide what a key
    // means: character input, which turns + and - into text, and growth, which lets a position
    // past the end be written.
    struct Case {
        const char* what;
        Bytes file;
        uint64_t cursor;
        bool charInput, growth;
        std::string keys;
        Bytes expectFile;
        Where expected;
    };
    // + and - wrap within a byte, 0xFF to 0x00 and back. With growth off, typing "Hi" on the last
    // byte writes both letters to the same place, so the i remains. With growth on, Z at position
    // 3 of a 2-byte file makes the size 3 and moves the cursor to 4.
    const Case cases[] = {
        {"+ turns A into B", {'A', 'x'}, 1, false, false, "+", {'B', 'x'}, {1, 1, 0, 0}},
        {"= is +, and the cursor stays", {'A'}, 1, false, false, "==", {'C'}, {1, 1, 0, 0}},
        {"- on 0x00", {0x00}, 1, false, false, "-", {0xFF}, {1, 1, 0, 0}},
        {"+ on 0xFF", {0xFF}, 1, false, false, "+", {0x00}, {1, 1, 0, 0}},
        {"letters and digits do nothing without character input", {'A', 'B'}, 1, false, false, "a1F Z",
         {'A', 'B'}, {1, 1, 0, 0}},
        {"Hi at position 5", Letters(10), 5, true, false, "Hi",
         {'A', 'B', 'C', 'D', 'H', 'i', 'G', 'H', 'I', 'J'}, {7, 1, 6, 0}},
        {"+ and - are characters with character input on", {'A', 'B', 'C'}, 1, true, false, "+-",
         {'+', '-', 'C'}, {3, 1, 2, 0}},
        {"the editable end is written and the cursor stays", {'a', 'b', 'c'}, 3, true, false, "Hi",
         {'a', 'b', 'i'}, {3, 1, 2, 0}},
        {"with growth on a character past the end lengthens the file", {'a', 'b'}, 3, true, true, "Z",
         {'a', 'b', 'Z'}, {4, 1, 3, 0}},
    };
    for (const Case& c : cases) {
        Open(c.file, true);
        editState.charInputMode = c.charInput ? kOn : kOff;
        editState.growAllowed = c.growth ? kOn : kOff;
        // Open worked out the end with growth off; it has to be computed again once growAllowed is
        // set.
        editState.editableEnd = EditableEndFor(editState);
        editState.cursorPos = c.cursor;
        HeadlessKeys(c.keys);
        EXPECT_FALSE(Run()) << c.what;
        EXPECT_EQ(File(), c.expectFile) << c.what;
        EXPECT_EQ(editState.fileSize, c.expectFile.size()) << c.what;
        ExpectAt(c.expected, c.what);
        for (size_t i = 0; i < c.expectFile.size(); i++) {
            uint8_t b = c.expectFile[i];
            // Bytes such as 0x00 and 0xFF are left out, as the check reads printable characters.
            // The files are at most 10 bytes long, so row 0 holds them all.
            if (b > 0x20 && b < 0x7F) {
                EXPECT_EQ(Cell(static_cast<int>(i), 0), std::string(1, static_cast<char>(b))) << c.what << " " << i;
            }
        }
    }
    // Reads the screen left by the last case of the table, whose file has grown to 3 bytes. A new
    // case added at the end changes this figure.
    EXPECT_EQ(TrimBlanks(ScreenText(496, 332, 16, settings.colours[kFigureForeground], 0xFF202020)), "3") << "File Size follows";

    // Typing on the last cell of the page scrolls a row: the typed cell is then the last of row 14.
    Open(Letters(2000), true);
    editState.charInputMode = kOn;
    HeadlessKeys(std::string(kKeyEnd) + kKeyEnd + "x");
    EXPECT_FALSE(Run());
    ExpectAt({1281, 81, 0, 15}, "past the last cell");
    EXPECT_EQ(File()[1279], 'x');
    EXPECT_EQ(Cell(79, 14), "x");
}

TEST_F(PlainEditorTest, WritingOffEditsNothingAndTheMarkIsAlwaysTheSame) {
    Open({'a', 'b'}, false);
    editState.charInputMode = kOn;
    HeadlessKeys("+-=Hi");
    EXPECT_FALSE(Run());
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(File(), (Bytes{'a', 'b'}));
    ExpectAt({1, 1, 0, 0}, "writing off");

    struct Modes {
        bool writing, charInput;
    } modes[] = {{false, false}, {true, false}, {true, true}};
    for (const Modes& m : modes) {
        Open(Letters(200), m.writing);
        editState.charInputMode = m.charInput ? kOn : kOff;
        editState.cursorPos = 83;
        // The view's own order, done by hand: the cursor sync settles the page top, the buffer is
        // filled from there, and the drawing uses that buffer. Position 83 becomes column 2 of row
        // 1.
        SyncPlainCursor();
        ReadPageBuffer();
        RenderPlainPage();  // ends with the mark shown
        uint32_t cursor = settings.colours[kEditorCursor];
        int x = PlainCharX(2), y = 16 + 16;
        for (int dx : {0, 7}) {
            EXPECT_EQ(ReadPixel(x + dx, y + 8), cursor) << m.writing << m.charInput;
            EXPECT_EQ(ReadPixel(x + dx, y + 14), cursor) << m.writing << m.charInput;
            EXPECT_NE(ReadPixel(x + dx, y + 7), cursor) << m.writing << m.charInput;
            EXPECT_NE(ReadPixel(x + dx, y + 15), cursor) << m.writing << m.charInput;
        }
        EXPECT_NE(ReadPixel(x + 8, y + 10), cursor) << "one cell wide";
        BlinkPlainCursor(0);
        EXPECT_EQ(Cell(2, 1), std::string(1, LetterAt(83))) << "the restore puts the cell back";
    }
}

TEST_F(PlainEditorTest, MouseSetsTheCursorAndTheBlock) {
    Open(Letters(2000), false);
    // Right clicks at 50, 40, 44 and 47 give [50,50], [40,50], [44,50] and, on a tie, [44,47].
    auto rightClick = [](uint64_t p) {
        int c = static_cast<int>((p - 1) % 80), r = static_cast<int>((p - 1) / 80);
        HeadlessMouse(ColX(c), RowY(r), 0);
        HeadlessMouse(ColX(c), RowY(r), 2);
    };
    // The steps build on each other, as Restart keeps editState. A click before the block moves
    // its start, and one inside moves the nearer end: 44 in [40, 50] is 4 from the start and 6
    // from the end. 47 in [44, 50] is 3 from both, and the end moves.
    struct Step {
        uint64_t p, start, end;
    } steps[] = {{50, 50, 50}, {40, 40, 50}, {44, 44, 50}, {47, 44, 47}};
    for (const Step& s : steps) {
        Restart();
        rightClick(s.p);
        EXPECT_FALSE(Run());
        EXPECT_EQ(editState.blockStart, s.start) << s.p;
        EXPECT_EQ(editState.blockEnd, s.end) << s.p;
    }
    EXPECT_EQ(Cells(43, 0, 4, true), "RSTU") << "positions 44..47 in the block";
    EXPECT_EQ(Cell(42, 0), "Q");
    EXPECT_EQ(Cell(47, 0), "V");
    EXPECT_EQ(TrimBlanks(ScreenText(424, 412, 16, settings.colours[kFigureForeground], 0xFF202020)), "4") << "Block Size";

    // A left drag moves the cursor on every pass; x 639 is column 79.
    Restart();
    HeadlessMouse(ColX(10), RowY(2), 0);
    HeadlessMouse(ColX(10), RowY(2), 1);
    // Still the same press, so the cursor follows to column 79 of row 3: 3 * 80 + 79 + 1 = 320.
    HeadlessMouse(639, RowY(3), 1);
    EXPECT_FALSE(Run());
    ExpectAt({320, 1, 79, 3}, "dragged");
    EXPECT_EQ(FileSeekShown(), "319");

    // The middle button clears the block even while latched.
    Restart();
    HeadlessMouse(ColX(3), RowY(0), 4);
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.blockStart, 0u);
    EXPECT_EQ(Cell(43, 0), "R") << "drawn outside the block again";

    // A click beyond the end is clamped; a button already down on entry is latched.
    Open(Letters(100), false);
    // This cell would be position 5 * 80 + 50 + 1 = 451, far past the 100 bytes of the file.
    HeadlessMouse(ColX(50), RowY(5), 0);
    HeadlessMouse(ColX(50), RowY(5), 1);
    EXPECT_FALSE(Run());
    ExpectAt({100, 1, 19, 1}, "clamped to the last byte");
    Open(Letters(100), false);
    HeadlessMouse(ColX(8), RowY(0), 1);
    EXPECT_FALSE(Run());
    ExpectAt({1, 1, 0, 0}, "latched");
}

TEST_F(PlainEditorTest, BlockRunsSpanRowsAndBytesPastTheEnd) {
    Open(Letters(100), false);
    editState.blockStart = 75;  // row 0 from column 74, row 1 up to column 4
    editState.blockEnd = 85;
    ReadPageBuffer();
    RenderPlainPage();
    BlinkPlainCursor(0);
    EXPECT_EQ(Cell(73, 0), std::string(1, LetterAt(74)));
    // The block has 11 bytes, six at the end of row 0 and five at the start of row 1. The cells
    // just before and after are read in the normal colours to fix both borders.
    EXPECT_EQ(Cells(74, 0, 6, true), "WXYZAB");
    EXPECT_EQ(Cells(0, 1, 5, true), "CDEFG");
    EXPECT_EQ(Cell(5, 1), std::string(1, LetterAt(86)));

    // The block reaches past the end of the file: the zero bytes there are drawn in its colours.
    editState.blockStart = 1;
    editState.blockEnd = 5000;
    ReadPageBuffer();
    RenderPlainPage();
    BlinkPlainCursor(0);
    EXPECT_EQ(Cell(19, 1, true), std::string(1, LetterAt(100)));
    // The last cell of the page, position 1280, is inside the block but not in the file. A pixel
    // is tested because there is no letter to read there.
    EXPECT_EQ(ReadPixel(PlainCharX(79) + 4, 16 + 16 * 15 + 8), settings.colours[kSelectionBackground]);
}

TEST_F(PlainEditorTest, AFailedWriteIsReportedAndThePageShowsTheFile) {
    // Both ways of editing are tried: + raises the byte to 'B' with character input off and writes
    // '+' itself with it on. Either would show in the file, the cell or the buffer if the failed
    // write were kept.
    for (bool charInput : {false, true}) {
        Open({'A', 'B'}, true);
        editState.charInputMode = charInput ? kOn : kOff;
        InjectWriteFailure(0);
        HeadlessKeys("+");
        HeadlessKeys("\r");  // dismisses the message
        EXPECT_FALSE(Run());
        InjectWriteFailure(-1);
        EXPECT_EQ(File(), (Bytes{'A', 'B'})) << charInput;
        EXPECT_EQ(Cell(0, 0), "A") << charInput << ": the page was read again";
        EXPECT_EQ(pageBuffer[0], 'A') << charInput;
        // With character input on, a successful write would have moved the cursor to 2.
        ExpectAt({1, 1, 0, 0}, "the cursor did not move on");
    }
}

TEST_F(PlainEditorTest, EscAndHotKeysLeaveTheLoop) {
    Open(Letters(100), false);
    HeadlessKeys("\x1b");
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 0);

    Open(Letters(100), false);
    // The final ESC proves that the keys before it were passed over without ending the view, and
    // the position check that they did not move the cursor.
    HeadlessKeys("\t" "\xff" "R" "\xff" "S" "\x1b");  // Tab goes to the hot keys and does nothing; Ins, Del nothing
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 0);
    ExpectAt({1, 1, 0, 0}, "ignored keys");
}

}  // namespace
