#include <cstdint>
#include <string>
#include <vector>

#include "console/console_output.h"
#include "console/console_page.h"
#include "console/console_variables.h"
#include "console/script_store.h"
#include "console/statement_interpreter.h"
#include "console/typed_file_values.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/page_buffer.h"
#include "views/view_registry.h"

namespace {

using Bytes = std::vector<uint8_t>;

class ConsolePageTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        Bytes bytes(2000);
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i);
        OpenDataFile(bytes);
    }
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    // Runs the page until it returns (true) or its script of keys has run out (false).
    static bool Run(const std::string& keys) {
        HeadlessKeys(keys);
        try {
            RunDataConsole();
            return true;
        } catch (const HeadlessScriptEnd&) {
            return false;
        }
    }
    // Pane row r (0 top .. 11 bottom) as shown.
    std::string PaneRow(int r, int cells = 24) const {
        return ScreenText(8, 64 + 16 * r, cells, settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]);
    }
    static std::vector<std::string> Output() {
        std::vector<std::string> lines;
        for (int n = consoleSession.outputCount; n >= 1; --n) lines.push_back(consoleSession.consoleOutput[n - 1]);
        return lines;
    }
    using Lines = std::vector<std::string>;
};

std::string Padded(const std::string& text, size_t cells = 24) { return text + std::string(cells - text.size(), ' '); }

TEST_F(ConsolePageTest, ALineTypedIsRunAndShown) {
    EXPECT_TRUE(Run("echo 6*7\r\r  EXIT \r"));
    EXPECT_EQ(Output(), (Lines{"Enter 'exit' when you want to leave the console", "", "> echo 6*7", "42", "> ",
                               "Unknown command", "", ">   EXIT "}));
    EXPECT_EQ(PaneRow(11), Padded(">   EXIT "));
    EXPECT_EQ(PaneRow(10), Padded(""));
    EXPECT_EQ(PaneRow(8), Padded("> "));
    EXPECT_EQ(PaneRow(7), Padded("42"));
    EXPECT_EQ(PaneRow(6), Padded("> echo 6*7"));
    // The empty line went into the history like any other.
    EXPECT_EQ(consoleSession.historyCount, 3);
    EXPECT_EQ(consoleSession.consoleHistory[1], "");

    // Reopened, the old output stays and no greeting is printed again.
    EXPECT_TRUE(Run(std::string("ab") + kKeyCloseWindow));
    EXPECT_EQ(consoleSession.outputCount, 8);
    EXPECT_EQ(ScreenText(8, 256, 1, settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]), ">");
    EXPECT_EQ(ScreenText(24, 256, 2, settings.colours[kConsoleForeground], settings.colours[kConsoleBackground]), "ab");
}

TEST_F(ConsolePageTest, UpAndDownWalkTheHistory) {
    EXPECT_TRUE(Run(std::string("echo 1\recho 2\r") + kKeyUp + kKeyUp + kKeyUp + "\r" + kKeyUp + kKeyDown + "junk\x1b" "echo 3\r" + kKeyCloseWindow));
    EXPECT_EQ(Output(), (Lines{"Enter 'exit' when you want to leave the console", "", "> echo 1", "1", "> echo 2",
                               "2", "> echo 1", "1", "> echo 3", "3"}));
    std::string keys;
    for (int i = 1; i <= 12; i++) keys += "; " + std::to_string(i) + "\r";
    EXPECT_TRUE(Run(keys + kKeyCloseWindow));
    EXPECT_EQ(consoleSession.historyCount, 10);
    EXPECT_EQ(consoleSession.consoleHistory[0], "; 12");
    EXPECT_EQ(consoleSession.consoleHistory[9], "; 3");
}

TEST_F(ConsolePageTest, TheWheelScrollsBackThroughTheOutput) {
    for (int i = 1; i <= 101; i++) PrintConsoleLine("line " + std::to_string(i));
    EXPECT_EQ(consoleSession.outputCount, 100);
    EXPECT_EQ(consoleSession.consoleOutput[99], "line 2");

    consoleSession.outputCount = 0;
    consoleSession.historyCount = 1;  // no greeting
    for (int i = 1; i <= 30; i++) PrintConsoleLine("line " + std::to_string(i));
    HeadlessMouse(300, 150, 0, 0);
    for (int wheel = 1; wheel <= 60; wheel++) HeadlessMouse(300, 150, 0, wheel);
    EXPECT_TRUE(Run(kKeyCloseWindow));
    EXPECT_EQ(consoleSession.outputScrollTop, 19);
    EXPECT_EQ(PaneRow(11), Padded("line 12"));
    EXPECT_EQ(PaneRow(1), Padded("line 2"));

    // Turning back down stops at the newest line.
    HeadlessMouse(300, 150, 0, 0);
    for (int wheel = -1; wheel >= -60; wheel--) HeadlessMouse(300, 150, 0, wheel);
    EXPECT_TRUE(Run(kKeyCloseWindow));
    EXPECT_EQ(consoleSession.outputScrollTop, 1);
    EXPECT_EQ(PaneRow(11), Padded("line 30"));

    // Enter brings the newest line back to the bottom.
    HeadlessMouse(300, 150, 0, 0);
    for (int wheel = 1; wheel <= 20; wheel++) HeadlessMouse(300, 150, 0, wheel);
    EXPECT_TRUE(Run(std::string(";\r") + kKeyCloseWindow));
    EXPECT_EQ(consoleSession.outputScrollTop, 1);
    EXPECT_EQ(PaneRow(11), Padded("> ;"));
}

TEST_F(ConsolePageTest, EveryChangeOfTheWheelCountIsOneLine) {
    consoleSession.historyCount = 1;  // no greeting
    for (int i = 1; i <= 30; i++) PrintConsoleLine("line " + std::to_string(i));
    constexpr int kOutside = 1000;
    struct Case {
        const char* what;
        int entry;  // the count read on entry, or kOutside for a pointer outside the window
        std::vector<int> counts;
        int16_t from, to;
    } cases[] = {
        {"-1 read on entry is a count", -1, {0, 1}, 1, 3},
        {"the first notch down from 0 gives -1", 0, {-1, -2}, 5, 3},
        {"up through -1", -2, {-1, 0}, 1, 3},
        {"entered from outside, the first count inside is where the wheel starts", kOutside, {-1, -2}, 5, 4},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        consoleSession.outputScrollTop = c.from;
        // Read on entry and when the text field starts; then the field reads until the state changes
        // and the page once after it, so three reads of each count let the page see every one.
        for (int i = 0; i < 2; i++) {
            if (c.entry == kOutside) HeadlessMouseOutside();
            else HeadlessMouse(300, 150, 0, c.entry);
        }
        for (int count : c.counts)
            for (int i = 0; i < 3; i++) HeadlessMouse(300, 150, 0, count);
        EXPECT_TRUE(Run(kKeyCloseWindow)) << c.what;
        EXPECT_EQ(consoleSession.outputScrollTop, c.to) << c.what;
    }
}

TEST_F(ConsolePageTest, AStatementThatWritesRedrawsTheView) {
    EXPECT_TRUE(Run(std::string("map v, 0, byte\rv = 255\r") + kKeyCloseWindow));
    EXPECT_EQ(ReadBytes(Path("data.bin"))[0], 0xFF);
    EXPECT_EQ(pageBuffer[0], 0xFF);  // the page was read again
    EXPECT_EQ(consoleSession.redrawRequest, 0);

    // The cursor's row becomes the first row of the page, above the pane.
    EXPECT_TRUE(Run(std::string("fptr 100\r") + kKeyCloseWindow));
    EXPECT_EQ(editState.cursorPos, 101u);
    EXPECT_EQ(editState.pageTop, 97u);
}

TEST_F(ConsolePageTest, ScriptCommands) {
    // A run reads one key after each line: the idle polls keep it from taking the close key.
    HeadlessKeys("list\r$x = 6\r$ echo x * 7\r  $y\rlist\rrun\r");
    HeadlessScript({ScriptStep{ScriptStep::Idle, "", {}, 0, 0, 5}});
    EXPECT_TRUE(Run(kKeyCloseWindow));
    EXPECT_EQ(Output(), (Lines{"Enter 'exit' when you want to leave the console", "", "> list", "> $x = 6",
                               "> $ echo x * 7", ">   $y", "Unknown command", "", "> list", "x = 6", " echo x * 7", "",
                               "> run", "42", ""}));
    EXPECT_EQ(ScriptSlot(2).text, " echo x * 7");

    consoleSession.outputCount = 0;
    EXPECT_TRUE(Run(std::string("clear script\r$do\r$loop\rrun\r\x03") + kKeyCloseWindow));
    EXPECT_EQ(Output(), (Lines{"> clear script", "Script cleared", "", "> $do", "> $loop", "> run",
                               "Interrupted by user", "", ""}));

    // "edit" on an empty script opens it with one empty line.
    ClearScript();
    EXPECT_TRUE(Run(std::string("edit\rhello\r\x1b") + kKeyCloseWindow));
    EXPECT_EQ(consoleSession.scriptLast, 2);
    EXPECT_EQ(ScriptSlot(1).text, "hello");
    EXPECT_EQ(editState.viewMode, 2);
}

TEST_F(ConsolePageTest, TheDataConsoleCommandOpensThePage) {
    // Ctrl+C in the view opens the console, whose mapped variables read the open file.
    HeadlessKeys("\x03" "map v, 5, ubyte\recho v + 1\rexit\r");
    RunProgram(Path("data.bin"));
    ASSERT_GE(consoleSession.outputCount, 3);
    EXPECT_EQ(consoleSession.consoleOutput[0], "> exit");
    EXPECT_EQ(consoleSession.consoleOutput[1], "6");
}

}  // namespace
