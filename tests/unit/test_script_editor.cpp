/*
 * Runs the console's script editor on headless keys and checks the stored script, consoleSession
 * and the drawn page. A test fills the slot store, hands Edit a key string that ends in Escape,
 * and reads the result back through the slot links or from the screen. The store and
 * consoleSession outlive a run, so a second Edit goes on from the page the first one left.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "console/script_editor.h"
#include "console/script_store.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {


class ScriptEditorTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        ClearScript();
        editState.viewMode = 2;
    }
    void TearDown() override {
        ClearScript();
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    static void Script(const std::vector<std::string>& lines) {
        ClearScript();
        for (const std::string& line : lines) AppendScriptLine(line);
    }
    // The script as a walk from slot 1 sees it.
    static std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        // Follows nextLine instead of counting slots, because a line split off by Enter is linked
        // in behind its first half while the lines below keep their slots.
        for (int16_t slot = 1; ScriptSlotInUse(slot); slot = ScriptSlot(slot).nextLine)
            lines.push_back(ScriptSlot(slot).text);
        return lines;
    }
    static void Edit(const std::string& keys) {
        HeadlessKeys(keys);
        EditScript();
    }
    std::string Row(int r, int cells = 20) const {
        return ScreenText(8, 16 + 16 * r, cells, settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]);
    }
    using LineList = std::vector<std::string>;
};

TEST_F(ScriptEditorTest, EnterSplitsTheLineAtTheCursor) {
    Script({"abc"});
    Edit("\r\x1b");
    EXPECT_EQ(Lines(), (LineList{"", "abc"}));
    EXPECT_EQ(consoleSession.scriptCurrentLine, 2);
    EXPECT_EQ(consoleSession.scriptLast, 2);
    EXPECT_EQ(editState.viewMode, 2);

    Script({"abcdef", "z"});
    // Three Rights split abc|def; Down and "!" make "!z", and Up stores it, since Escape alone
    // would drop the typing.
    Edit(std::string(kKeyRight) + kKeyRight + kKeyRight + "\r" + kKeyDown + "!" + kKeyUp + "\x1b");
    // The column stays where it was: 0 after the split.
    EXPECT_EQ(Lines(), (LineList{"abc", "def", "!z"}));
    EXPECT_EQ(consoleSession.scriptLast, 2);
    EXPECT_EQ(Row(0), "    1 abc           ");
    EXPECT_EQ(Row(2), "    3 !z            ");

    // Enter on the last line makes the new line the last, so an appended line follows it.
    Script({"a"});
    Edit(std::string(kKeyRight) + "x\r\x1b");
    AppendScriptLine("b");
    EXPECT_EQ(Lines(), (LineList{"ax", "", "b"}));
}

TEST_F(ScriptEditorTest, TypingFollowedByEscapeIsDropped) {
    Script({"abc", "def"});
    Edit("xyz\x1b");
    EXPECT_EQ(Lines(), (LineList{"abc", "def"}));
    // Up and Down move to the neighbours, not past the ends; the close key does nothing.
    Edit(std::string(kKeyUp) + kKeyDown + kKeyDown + kKeyDown + kKeyCloseWindow + "!\r\x1b");
    // The first Up and the last two Downs are ignored, so "!" lands before def and Enter splits
    // behind it.
    EXPECT_EQ(Lines(), (LineList{"abc", "!", "def"}));
}

TEST_F(ScriptEditorTest, ThePageScrollsAtItsEdges) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 16; i++) lines.push_back("line " + std::to_string(i));
    Script(lines);
    std::string keys;
    for (int i = 0; i < 15; i++) keys += kKeyDown;
    Edit(keys + "\r\x1b");
    EXPECT_EQ(consoleSession.scriptTopNumber, 2);
    EXPECT_EQ(consoleSession.scriptTopLine, 2);
    EXPECT_EQ(Row(0), "    2 line 2        ");
    EXPECT_EQ(Row(14), "   16               ");

    // Reopened, the editor is where it was left; Up at the top row scrolls back.
    keys.clear();
    for (int i = 0; i < 16; i++) keys += kKeyUp;
    Edit(keys + "\x1b");
    EXPECT_EQ(consoleSession.scriptTopNumber, 1);
    EXPECT_EQ(consoleSession.scriptTopLine, 1);
    EXPECT_EQ(consoleSession.scriptCurrentLine, 1);
    EXPECT_EQ(Row(1), "    2 line 2        ");
}

TEST_F(ScriptEditorTest, ALongLineShowsItsFirst72Characters) {
    std::string line;
    for (int i = 0; i < 100; i++) line += static_cast<char>('a' + i % 26);
    Script({"x", line});
    Edit("\x1b");
    EXPECT_EQ(ScreenText(8, 32, 6, settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]), "    2 ");
    // The text starts after six number cells, 8 + 6 * 8 = 56; the 73rd cell shows that nothing
    // follows the cut.
    EXPECT_EQ(ScreenText(56, 32, 73, settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]), line.substr(0, 72) + " ");
}

TEST_F(ScriptEditorTest, AFullStoreTakesNoNewLine) {
    ClearScript();
    for (int i = 0; i < kScriptSlots; i++) ASSERT_TRUE(AppendScriptLine("l"));
    EXPECT_FALSE(AppendScriptLine("one too many"));
    Edit("\r\x1b");
    EXPECT_EQ(Lines().size(), 2000u);
    EXPECT_EQ(consoleSession.scriptCurrentLine, 1);
    EXPECT_EQ(ScriptSlot(1).text, "l");
}

}  // namespace
