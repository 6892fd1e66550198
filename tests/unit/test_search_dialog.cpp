/*
 * Drives the search dialog, and the find and replace runs it starts, with scripted keys and mouse
 * steps, then checks the options, the file bytes, the buttons and the screen. A test queues its
 * whole input before Run, because RunSearchDialog uses it up while it runs; the input ends with
 * Escape or the Cancel button so that the dialog returns. searchOptions and editState are shared
 * with the dialog and keep their values from one run to the next, which some tests rely on and
 * others reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "tools/search_dialog.h"

namespace {

using Bytes = std::vector<uint8_t>;


class SearchDialogTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        // Positions count from 1, so abc stands at 2 to 4 and again at 6 to 8.
        Open(Bytes{'.', 'a', 'b', 'c', '.', 'a', 'b', 'c', '.'});
    }
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    void Open(const Bytes& bytes) { OpenDataFile(bytes); }
    Bytes File() const { return ReadBytes(dir / "data.bin"); }
    std::string Strip() const { return TrimBlanks(ScreenText(32, 232, 20, 0xFFB4B4B4, 0xFF404040)); }
    // The page's first pass waits for the button that opened it to be released.
    static void Started() { HeadlessMouse(0, 0, 0); }
    // Held over two reads, so that both the page's own mouse read and the buttons see it.
    static void Press(int x, int y) {
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
        HeadlessMouse(x, y, 0);
    }
    static void Option(int k) { Press(25, 145 + 20 * k); }
    static void Run() {
        ASSERT_NO_THROW(RunSearchDialog());
        // Leaving the dialog sets the count to zero but keeps the entries of buttonTable, which
        // tests read after the run.
        EXPECT_EQ(buttonCount, 0);
    }
    static std::string Options() {
        return std::to_string(searchOptions.numericSearch ? 1 : 0) + std::to_string(searchOptions.caseSensitive ? 1 : 0) + std::to_string(searchOptions.searchScope);
    }
};

TEST_F(SearchDialogTest, OptionRulesKeepTheOptionsConsistent) {
    // Numeric and case exclude each other, and scope 2 goes only with case on and numeric off.
    // Breaking that pair drops scope 2 to 0, as in 012 to 100 for option 0, while scope 1
    // survives, as in 011 to 001 for option 1.
    struct Case {
        const char* start;  // numeric, case, scope
        bool block;
        int option;
        const char* after;
    } cases[] = {
        {"000", true, 0, "100"}, {"010", true, 0, "100"}, {"012", true, 0, "100"}, {"101", true, 0, "001"},
        {"100", true, 1, "010"}, {"012", true, 1, "000"}, {"011", true, 1, "001"},
        {"100", true, 4, "012"}, {"000", true, 3, "001"},
        // Without a block the scope radio does not move.
        {"000", false, 3, "000"}, {"100", false, 4, "100"},
    };
    for (const Case& c : cases) {
        searchOptions.numericSearch = c.start[0] == '1' ? kOn : kOff;
        searchOptions.caseSensitive = c.start[1] == '1' ? kOn : kOff;
        searchOptions.searchScope = static_cast<uint8_t>(c.start[2] - '0');
        // Zero in both ends means that no block is marked.
        editState.blockStart = c.block ? 2 : 0;
        editState.blockEnd = c.block ? 4 : 0;
        ToggleSearchOption(c.option);
        EXPECT_EQ(Options(), c.after) << c.start << " option " << c.option;
    }
}

TEST_F(SearchDialogTest, FieldsTakeKeysAndHoldSixtyCharacters) {
    // abd, Left and c give abcd; End and e give abcde; Home and Delete leave bcde. After Tab the
    // 61st x is refused, so Backspace leaves 59 and not 60.
    HeadlessKeys(std::string("abd") + kKeyLeft + "c" + kKeyEnd + "e" + kKeyHome + kKeyDelete + "\t" + std::string(61, 'x') + "\b" + "\x1b");
    Run();
    EXPECT_EQ(searchOptions.findText, "bcde");
    EXPECT_EQ(searchOptions.replaceText, std::string(59, 'x'));
    // The page starts with the Find field active, the texts as they were left.
    HeadlessKeys(std::string(kKeyRight) + "Z\x1b");
    Run();
    // The cursor opens in front of the text, so one Right puts Z between b and c.
    EXPECT_EQ(searchOptions.findText, "bZcde");
}

TEST_F(SearchDialogTest, ChangeNeedsAReplacementAndWriting) {
    struct Case {
        std::string keys;
        uint8_t writing;
        bool enabled;
    } cases[] = {
        {"\t\x1b", kOn, false},
        {"\tx\x1b", kOn, true},
        {"\tx\b\x1b", kOn, false},
        {"\tx\x1b", kOff, false},
    };
    for (const Case& c : cases) {
        // The text typed in the case before would otherwise still be in the field.
        searchOptions.replaceText.clear();
        editState.writeEnabled = c.writing;
        HeadlessKeys(c.keys);
        Run();
        EXPECT_EQ(buttonTable[1].caption, " Change ");
        EXPECT_EQ(buttonTable[1].disabled == 0, c.enabled) << c.keys;
    }
    // With scope 2 Change stays off even with a replacement.
    editState.writeEnabled = kOn;
    // The block has to exist before the click, because without one option 4 does not move the
    // scope.
    editState.blockStart = 2;
    editState.blockEnd = 4;
    Started();
    Option(4);
    HeadlessKeys("\tx\x1b");
    Run();
    EXPECT_EQ(searchOptions.searchScope, 2);
    EXPECT_EQ(buttonTable[1].disabled, kButtonDisabled);
}

TEST_F(SearchDialogTest, OptionClicksActOncePerPress) {
    editState.blockStart = 2;
    editState.blockEnd = 4;
    Started();
    Option(0);
    Option(4);
    HeadlessKeys("\x1b");
    Run();
    // Option 4 takes back what option 0 switched on, since scope 2 turns numeric off and case on.
    EXPECT_EQ(Options(), "012");
    // Without a block the scope falls back to anywhere on entry.
    editState.blockStart = editState.blockEnd = 0;
    HeadlessKeys("\x1b");
    Run();
    EXPECT_EQ(searchOptions.searchScope, 0);
}

TEST_F(SearchDialogTest, SearchRunsTheFindOrTheBlockFinder) {
    HeadlessKeys("ABC\r\x1b");  // case off: finds abc; the run's ESC leaves it
    Run();
    EXPECT_EQ(editState.cursorPos, 2u);
    EXPECT_EQ(Strip(), "String found");

    editState.blockStart = 2;
    editState.blockEnd = 4;
    editState.cursorPos = 1;
    Started();
    Option(4);
    HeadlessKeys("\r\x1b");
    Run();
    // The hit comes from the block's bytes: the Find text is still ABC and case is now on, so the
    // text itself would match nothing. The block at 2 is passed over although the cursor stood
    // before it.
    EXPECT_EQ(editState.cursorPos, 6u);
    EXPECT_EQ(Strip(), "Block found");
}

TEST_F(SearchDialogTest, StrategyPageForTextsOfDifferentLengths) {
    struct Case {
        const char* find;
        const char* replace;
        const char* first;
        const char* second;
    } cases[] = {
        {"abc", "abcde", "       Truncate replacement string       ", " Overwrite following  bytes as necessary "},
        {"abc", "x", " Complete replacement string with zeroes ", "  Replace only the length of the string  "},
    };
    for (const Case& c : cases) {
        searchOptions.findText = c.find;
        searchOptions.replaceText = c.replace;
        Started();
        Press(560, 100);   // Change
        Press(200, 230);   // Cancel - Return to editor
        Run();
        // The strategy page has put its own buttons into the entries the search page used.
        EXPECT_EQ(buttonTable[0].caption, c.first);
        EXPECT_EQ(buttonTable[1].caption, c.second);
        EXPECT_EQ(buttonTable[2].caption, "  Adjust the field size  for the string  ");
        // Straight back to the editor: nothing replaced, the strategy page still on the screen.
        EXPECT_EQ(File(), (Bytes{'.', 'a', 'b', 'c', '.', 'a', 'b', 'c', '.'}));
        EXPECT_EQ(ScreenText(160, 56, 39, 0xFFF0F0F0, 0xFF404040), "Warning: strings are not the same size!");
    }
}

TEST_F(SearchDialogTest, StrategyChoicesPadCutOrAdjust) {
    // Choice 1 fits the replacement to the three bytes of abc, cutting xyzzy to xyz or filling x
    // with two zero bytes. Choice 2 writes it at its own length over what is there, so xyzzy also
    // covers ".a". Choice 3 makes room, and the file grows from 9 to 11 bytes.
    struct Case {
        const char* replace;
        int choice;  // strategy button 1-3
        std::string kept, file;
    } cases[] = {
        {"xyzzy", 1, "xyz", ".xyz.abc."},
        {"xyzzy", 2, "xyzzy", ".xyzzybc."},
        {"x", 1, std::string("x\0\0", 3), std::string(".x\0\0.abc.", 9)},
        {"x", 2, "x", ".xbc.abc."},
        {"xyzzy", 3, "xyzzy", ".xyzzy.abc."},
    };
    for (const Case& c : cases) {
        Open(Bytes{'.', 'a', 'b', 'c', '.', 'a', 'b', 'c', '.'});
        searchOptions.findText = "abc";
        searchOptions.replaceText = c.replace;
        Started();
        Press(560, 100);
        // The choices are 40 pixels apart, at y 110, 150 and 190.
        Press(200, 110 + 40 * (c.choice - 1));
        Press(350, 240);  // the run's Change
        HeadlessKeys("\x1b");
        Run();
        // The padded or cut text is what the next visit shows.
        EXPECT_EQ(searchOptions.replaceText, c.kept) << c.replace << " choice " << c.choice;
        EXPECT_EQ(File(), Bytes(c.file.begin(), c.file.end())) << c.replace << " choice " << c.choice;
    }
}

TEST_F(SearchDialogTest, NumbersNeverAskForAStrategy) {
    Open(Bytes{0x10, 0x11, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    searchOptions.numericSearch = kOn;
    searchOptions.findText = "7";
    searchOptions.replaceText = "1000";
    Started();
    Press(560, 100);
    // This click must reach the run's Change directly; a strategy page, which texts of 1 and 4
    // characters would bring up, would take it instead.
    Press(350, 240);
    HeadlessKeys("\x1b");
    Run();
    // Every width matches first at 3: the QWord, the lowest row, is replaced.
    EXPECT_EQ(File(), (Bytes{0x10, 0x11, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}));
    // 1000 is 0x3E8, written as E8 03 and six zero bytes, while the field keeps the number as
    // typed.
    EXPECT_EQ(searchOptions.replaceText, "1000");
}

}  // namespace
