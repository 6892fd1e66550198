/*
 * Tests the pull-down menus, the menu bar, the command and hot key dispatch and the notice box
 * with scripted input. HandleMenuBar highlights the title under the pointer and, on a later call
 * with the left button, opens the menu through RunPullDownMenu; the chosen code then goes to the
 * command function passed in. The tests fill the frame buffer with a known pattern first, so
 * leftovers of a closed menu show up as changed pixels. A script that ends too early throws
 * HeadlessScriptEnd, which some tests use to keep a menu open and look at it.
 */
#include <string>
#include <vector>

#include "app/command_dispatch.h"
#include "app/hot_keys.h"
#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/menu_bar.h"
#include "shell/menu_table.h"
#include "shell/message_box.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/blocks/block_operations.h"

namespace {

constexpr uint32_t kMenuFill = 0xFF404040;
constexpr uint32_t kMenuText = 0xFFC8C8C8;
const std::string kNotice = "Function not yet implemented. Sorry!";
// Script() turns a state with a negative x into "pointer outside the window".
const MouseState kOutside{};

MouseState At(int x, int y, int buttons) { return MouseState{x, y, 0, buttons, 0}; }

class MenuTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        FillPattern();
    }
    // Every pixel different from its neighbours, so a restore that is off by one shows.
    void FillPattern() {
        uint32_t* f = FrameBuffer();
        // The odd factor moves the colour by about 0x9E3779 from one pixel to the next; the alpha
        // byte is forced to 0xFF, as in the drawn colours.
        for (uint32_t i = 0; i < kPixels; i++) f[i] = 0xFF000000 | ((i * 2654435761u) >> 8);
        // This copy is what ChangedPixels() and Pattern() compare with, so drawing done before the
        // fill does not count.
        pattern.assign(f, f + kPixels);
    }
    int ChangedPixels() const {
        int n = 0;
        for (uint32_t i = 0; i < kPixels; i++) n += FrameBuffer()[i] != pattern[i];
        return n;
    }
    uint32_t Pattern(int x, int y) const { return pattern[y * kScreenWidth + x]; }
    static void Script(const std::vector<MouseState>& states) {
        for (const MouseState& m : states) {
            if (m.x < 0) HeadlessMouseOutside();
            else HeadlessMouse(m.x, m.y, m.buttons, m.wheel);
        }
    }
    // Looks for the 36 characters of kNotice at their place in the box; it works after the box has
    // closed, because the notice stays on the screen.
    bool NoticeShown() const { return ScreenText(176, 112, 36, kMenuText, kMenuFill) == kNotice; }

    static constexpr uint32_t kPixels = kScreenWidth * kScreenHeight;
    std::vector<uint32_t> pattern;
};

struct GeometryCase {
    int menu, titleX, x, width, height;
    int shortcutItem;
    const char* shortcut;
};

TEST_F(MenuTest, EachMenuOpensBelowItsTitleWithItsSize) {
    // A menu starts 8 pixels left of its title: 24 gives 16. In the last case 592 + 216 would pass
    // 640, so the menu moves to 640 - 216 = 424.
    const GeometryCase cases[] = {
        {1, 24, 16, 256, 240, 1, "F2"},   // spans (16, 16)-(271, 263)
        {2, 88, 80, 192, 220, 1, "^O"},
        {3, 168, 160, 216, 140, 2, "F5"},
        {4, 264, 256, 216, 120, 1, "F1"},
        {4, 600, 424, 216, 120, 1, "F1"},  // would pass the right edge: pushed left
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.titleX);
        // The exception left the menu of the case before on the screen, so the pattern has to be
        // drawn again.
        FillPattern();
        menuTable[c.menu - 1].titleX = static_cast<uint16_t>(c.titleX);
        Script({At(c.titleX + 4, 8, 1)});
        EXPECT_THROW(RunPullDownMenu(static_cast<uint8_t>(c.menu)), HeadlessScriptEnd);  // left open
        // Last column and last row: for the Data menu 16 + 256 - 1 = 271 and 240 + 23 = 263. The
        // frame thus covers 8 rows more than the height in the table.
        int r = c.x + c.width - 1, b = c.height + 23;
        EXPECT_EQ(ReadPixel(c.x, 16), 0xFF101010u);
        EXPECT_EQ(ReadPixel(c.x, b), 0xFF101010u);
        EXPECT_EQ(ReadPixel(r, 16), 0xFF808080u);
        // The light right edge stops one row above the bottom, whose corner belongs to the dark
        // bottom edge.
        EXPECT_EQ(ReadPixel(r, b - 1), 0xFF808080u);
        EXPECT_EQ(ReadPixel(r, b), 0xFF101010u);
        EXPECT_EQ(ReadPixel(c.x + 1, 17), kMenuFill);
        EXPECT_EQ(ReadPixel(r - 1, b - 1), kMenuFill);
        if (c.x > 0) {
            EXPECT_EQ(ReadPixel(c.x - 1, 17), Pattern(c.x - 1, 17));
        }
        // The menu pushed left ends at column 639, where there is no pixel to its right.
        if (r < kScreenWidth - 1) {
            EXPECT_EQ(ReadPixel(r + 1, 17), Pattern(r + 1, 17));
        }
        EXPECT_EQ(ReadPixel(c.x + 1, b + 1), Pattern(c.x + 1, b + 1));
        EXPECT_EQ(ReadPixel(c.x, 15), Pattern(c.x, 15));
        const MenuItem& first = menuTable[c.menu - 1].items[0];
        EXPECT_EQ(ScreenText(c.x + 16, 28, static_cast<int>(first.caption.size()), kMenuText, kMenuFill),
                  first.caption);
        // Item i has its text at y = 8 + 20 * i, and the shortcut starts 32 pixels before the
        // menu's right end.
        EXPECT_EQ(ScreenText(c.x + c.width - 32, 8 + 20 * c.shortcutItem, 2, 0xFF808080, kMenuFill), c.shortcut);
    }
    // Puts back the title positions that the loop changed, before the separator is looked at.
    FillMenuTable();
    Script({At(28, 8, 1)});
    EXPECT_THROW(RunPullDownMenu(1), HeadlessScriptEnd);
    EXPECT_EQ(ReadPixel(15 + 16, 117), kMenuFill) << "separator of item 5 starts at X + 16";
    // The separator is two rows, dark at y 117 and light at 118, from x 32 to 256 inclusive.
    EXPECT_EQ(ReadPixel(16 + 16, 117), 0xFF101010u);
    EXPECT_EQ(ReadPixel(16 + 256 - 16, 117), 0xFF101010u);
    EXPECT_EQ(ReadPixel(16 + 256 - 16, 118), 0xFFA0A0A0u);
    EXPECT_EQ(ReadPixel(16 + 256 - 15, 118), kMenuFill);
}

struct ChoiceCase {
    const char* what;
    std::vector<MouseState> mouse;
    // The command of the chosen item, or 0 when the menu closed without a choice.
    uint8_t code;
};

// The Data menu: X 16 to 271, item i on rows 20i + 4 to 20i + 23 (items 5 and 10 are separators).
TEST_F(MenuTest, ReleaseOrNextPressChoosesAndTheScreenComesBack) {
    // The release after opening chooses only on an item; outside the items it leaves the menu
    // open, and the next press decides. So a release at x 272 misses, and the press at y 243 is
    // still item 11, rows 224 to 243, which gives 255. A release on a separator closes the menu
    // with 0.
    const ChoiceCase cases[] = {
        {"release on an item", {At(40, 8, 1), At(60, 50, 1), At(60, 50, 0)}, 11},
        {"press-release on the title stays open", {At(40, 8, 1), At(40, 8, 0), At(60, 50, 0), At(60, 50, 1)}, 11},
        {"release outside, then press on an item", {At(40, 8, 1), At(400, 300, 0), At(60, 230, 2)}, 255},
        {"press outside closes", {At(40, 8, 1), At(40, 8, 0), At(400, 300, 1)}, 0},
        {"press on its own title closes", {At(40, 8, 1), At(40, 8, 0), At(40, 8, 1)}, 0},
        {"release on a separator", {At(40, 8, 1), At(60, 110, 0)}, 0},
        {"pointer leaving the window is a press", {At(40, 8, 1), At(40, 8, 0), kOutside}, 0},
        {"leaving while held is no release", {At(40, 8, 1), kOutside, At(60, 50, 0)}, 11},
        {"right and top edges of the item zone", {At(40, 8, 1), At(271, 24, 0)}, 10},
        {"one past the right edge", {At(40, 8, 1), At(272, 50, 0), At(60, 243, 1)}, 255},
        {"row 23 is above the items", {At(40, 8, 1), At(60, 23, 0), At(60, 24, 1)}, 10},
        {"row 244 is below the items", {At(40, 8, 1), At(40, 8, 0), At(60, 244, 1)}, 0},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        FillPattern();
        Script(c.mouse);
        EXPECT_EQ(RunPullDownMenu(1), c.code);
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << "closed before its last mouse state";
        // Closing must bring back each pixel the menu covered, whatever way it was closed.
        EXPECT_EQ(ChangedPixels(), 0);
    }
}

// An open menu hears ESC: it closes with nothing chosen, and the next ESC leaves the program.
TEST_F(MenuTest, EscapeClosesAnOpenMenu) {
    // ESC has to work in both phases: while the first press is still held, and after a release
    // outside the items has left the menu open.
    for (bool released : {false, true}) {
        SCOPED_TRACE(released ? "released beside the items" : "button still down");
        FillPattern();
        Script({At(40, 8, 1), At(400, 300, released ? 0 : 1)});
        HeadlessKeys("\x1b");
        EXPECT_EQ(RunPullDownMenu(1), 0);
        EXPECT_EQ(ChangedPixels(), 0);
    }
    WriteText(Path("data.bin"), "abc");
    HeadlessReset();
    HeadlessSetExecutableDir(dir.string());
    Script({At(300, 200, 0), At(40, 8, 0), At(40, 8, 1), At(400, 300, 0), At(400, 300, 0)});
    // Ctrl+O changes nothing without a block. The first ESC is for the open menu and the second
    // for the program; if the menu ignored its ESC, the run would not end in order.
    HeadlessKeys("\x0f\x1b\x1b");
    EXPECT_EQ(RunProgram(Path("data.bin")), 0) << "the program left";
}

TEST_F(MenuTest, ItemUnderThePointerIsHighlightedAndRestored) {
    const uint32_t bg = settings.colours[kSelectedOptionBackground];
    // The button stays down when the script ends, so the menu is still open and its highlighted
    // row can be read.
    Script({At(40, 8, 1), At(60, 50, 1)});
    EXPECT_THROW(RunPullDownMenu(1), HeadlessScriptEnd);
    // The highlight covers the row from x 24: 27 cells of caption reach x 240, where the three
    // shortcut cells begin with a colour of their own.
    EXPECT_EQ(ScreenText(24, 48, 27, kMenuText, bg), " Hex editor" + std::string(16, ' '));
    EXPECT_EQ(ScreenText(240, 48, 3, settings.colours[kMenuShortcutForeground], bg), "F3 ");

    FillPattern();
    Script({At(40, 8, 1), At(60, 50, 1), At(60, 70, 1)});
    EXPECT_THROW(RunPullDownMenu(1), HeadlessScriptEnd);
    // With the pointer moved on to item 3, item 2 must have both of its normal text colours back.
    EXPECT_EQ(ScreenText(24, 48, 27, kMenuText, kMenuFill), " Hex editor" + std::string(16, ' '));
    EXPECT_EQ(ScreenText(240, 48, 3, 0xFF808080, kMenuFill), "F3 ");
    EXPECT_EQ(ScreenText(24, 68, 17, kMenuText, bg), " Pixel map viewer");
}

TEST_F(MenuTest, TitleUnderThePointerIsHighlighted) {
    // Each pair of positions tests a title's first and last column and the one beyond: " Data " is
    // 6 cells from x 24, so 71 is the last hit and 72 a miss. The bar is 16 rows high, so y 16 is
    // a miss.
    const struct {
        int x, y;
        uint8_t highlight;
    } cases[] = {{23, 8, 0}, {24, 8, 1}, {71, 8, 1}, {72, 8, 0}, {88, 0, 2},   {151, 15, 2}, {152, 8, 0},
                 {168, 8, 3}, {264, 8, 4}, {311, 8, 4}, {312, 8, 0}, {40, 16, 0}, {-1, -1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(HandleMenuBar(c.x, c.y, 0, RunMenuCommand), 0);
        EXPECT_EQ(menuHighlight, c.highlight) << c.x << "," << c.y;
    }
    HandleMenuBar(40, 8, 0, RunMenuCommand);
    EXPECT_EQ(ScreenText(24, 0, 6, settings.colours[kSelectedMenuForeground], settings.colours[kSelectedMenuBackground]), " Data ");
    // The number of unlocks stands for drawing: it must not grow while the pointer stays on one
    // title.
    int unlocks = HeadlessUnlockCount();
    HandleMenuBar(50, 9, 0, RunMenuCommand);
    EXPECT_EQ(HeadlessUnlockCount(), unlocks) << "the same title is not drawn again";
    HandleMenuBar(100, 8, 0, RunMenuCommand);
    // Moving to another title has to redraw the old one in its normal colours as well as highlight
    // the new one.
    EXPECT_EQ(ScreenText(24, 0, 6, settings.colours[kMenuForeground], settings.colours[kMenuBackground]), " Data ");
    EXPECT_EQ(ScreenText(88, 0, 8, settings.colours[kSelectedMenuForeground], settings.colours[kSelectedMenuBackground]), " Blocks ");
}

TEST_F(MenuTest, MenuOpensOnlyOnTheLeftButtonOverAnAlreadyHighlightedTitle) {
    // The only mouse state, a release on "Exit". It must stay in the script until a menu really
    // opens.
    Script({At(40, 230, 0)});
    EXPECT_EQ(HandleMenuBar(40, 8, 1, RunMenuCommand), 0) << "the first poll only highlights";
    // Both buttons together (3) and the right one alone (2) do not open the menu, though the title
    // is highlighted by now.
    EXPECT_EQ(HandleMenuBar(40, 8, 3, RunMenuCommand), 0);
    EXPECT_EQ(HandleMenuBar(40, 8, 2, RunMenuCommand), 0);
    EXPECT_EQ(HeadlessPendingSteps(), 1u) << "no menu was opened";
    // 254 tells the caller that a command ran; the command itself shows in viewMode, which "Exit"
    // sets to 0.
    EXPECT_EQ(HandleMenuBar(40, 8, 1, RunMenuCommand), 254);  // release on "Exit"
    EXPECT_EQ(editState.viewMode, 0);
    EXPECT_EQ(menuHighlight, 1) << "the title stays highlighted";
}

struct CommandCase {
    int titleX, itemY;
    uint8_t result, view;
    bool notice;
};

TEST_F(MenuTest, ChosenCommandsRunAndReturn254) {
    const CommandCase cases[] = {
        {40, 50, 254, 2, false},   // Data > Hex editor
        {40, 70, 254, 3, false},   // Data > Pixel map viewer
        {40, 230, 254, 0, false},  // Data > Exit, without the exit question
        {40, 110, 0, 9, false},    // a separator runs nothing
        {270, 50, 254, 9, true},   // Help > File format database
    };
    for (const CommandCase& c : cases) {
        // Joins both coordinates into one number for the trace: 40 and 50 read as 40050.
        SCOPED_TRACE(c.titleX * 1000 + c.itemY);
        FillPattern();
        // No command sets view 9, so finding it afterwards proves that the view was left alone.
        editState.viewMode = 9;
        // The title must be highlighted by an earlier call before a press on it opens the menu.
        HandleMenuBar(c.titleX, 8, 0, RunMenuCommand);
        Script({At(c.titleX, c.itemY, 0)});
        // The notice box waits for input of its own, so its key is queued behind the mouse state.
        if (c.notice) HeadlessKeys(" ");
        EXPECT_EQ(HandleMenuBar(c.titleX, 8, 1, RunMenuCommand), c.result);
        EXPECT_EQ(editState.viewMode, c.view);
        EXPECT_EQ(NoticeShown(), c.notice);
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
    }
}

// Runs a command that opens a page of its own, offered ESC; a page that wants more
// to leave ends the test run instead, which still shows that it ran.
template <typename Run>
void RunPage(Run run) {
    HeadlessKeys("\x1b");
    try {
        run();
    } catch (const HeadlessScriptEnd&) {
    }
    // A page ended by the exception gets no chance to put the font back, which would disturb the
    // next command.
    currentFont = UiFont();
}

TEST_F(MenuTest, EveryMenuCommandIsReachable) {
    for (const Menu& menu : menuTable) {
        for (int i = 0; i < menu.itemCount; i++) {
            uint8_t code = menu.items[i].command;
            // Separators have command 0 and nothing to run.
            if (code == 0) continue;
            SCOPED_TRACE(menu.items[i].caption);
            HeadlessReset();
            FillPattern();
            editState.viewMode = 9;
            if (code <= 12 || code == 255) {
                EXPECT_TRUE(RunMenuCommand(code));
                // Commands 10 to 12 select views 1 to 3, hence code - 9; 255 is "Exit" and selects
                // view 0.
                EXPECT_EQ(editState.viewMode, code == 255 ? 0 : code - 9);
            } else {
                RunPage([code] { RunMenuCommand(code); });
                // What a page returns or leaves behind varies, so it is enough that it drew
                // something over the pattern.
                EXPECT_GT(ChangedPixels(), 0) << "the command showed nothing";
            }
        }
    }
    // Codes that no command uses are refused with false, 0 among them.
    for (uint8_t code : {0, 1, 18, 20, 36, 40, 45, 254}) EXPECT_FALSE(RunMenuCommand(code)) << int(code);
}

struct HotKeyCase {
    const char* key;
    uint8_t result, view;
    bool opensPage;
};

TEST_F(MenuTest, HotKeysSwitchViewsOrRunTheirCommand) {
    // A function key is 0xFF and a scan code. "\xff" "A" is written in two parts because A, B and
    // D are hex digits and would be taken into the escape. The result is 255 for a key that
    // switches the view, otherwise 0.
    const HotKeyCase cases[] = {
        {"\xff;", 0, 0, true},  // F1: help
        {"\xff<", 255, 1, false},
        {"\xff=", 255, 2, false},
        {"\xff>", 255, 3, false},
        {"\xff?", 0, 0, true},     // F5: panel data types
        {"\xff" "A", 0, 0, true},  // F7: search
        {"\x03", 0, 0, true},      // Ctrl+C: data console
        {"\xff@", 0, 0, false},    // F6
        {"\xff" "B", 0, 0, false},
        {"\xff" "D", 0, 0, false},  // F10
        {"\x01", 0, 0, false},
        {"\x08", 0, 0, false},
        {"\x0d", 0, 0, false},
        {"\x0f", 0, 0, false},  // Ctrl+O: copy without a block, nothing shown
        {"\x10", 0, 0, false},  // Ctrl+P: writing is off
        {"\x1a", 0, 0, false},
    };
    for (const HotKeyCase& c : cases) {
        // Many of these keys cannot be printed, so the trace shows the number of the last byte.
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.key[std::string(c.key).size() - 1])));
        HeadlessReset();
        FillPattern();
        editState.viewMode = 0;
        if (c.opensPage) {
            RunPage([&c] { HandleHotKey(c.key); });
            EXPECT_GT(ChangedPixels(), 0);
            // A page may have been left by the exception, so there is no result to compare and the
            // remaining checks are skipped.
            continue;
        }
        EXPECT_EQ(HandleHotKey(c.key), c.result);
        EXPECT_EQ(editState.viewMode, c.view);
        // Switching the view by key only sets viewMode; HandleHotKey itself draws nothing.
        EXPECT_EQ(ChangedPixels(), 0);
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
    }
}

TEST_F(MenuTest, CtrlPReportsAFailedPaste) {
    OpenDataFile({1, 2, 3, 4, 5, 6});
    editState.blockStart = 1;
    editState.blockEnd = 3;
    // The paste needs a copied block, so the copy must succeed before write failures are switched
    // on.
    ASSERT_EQ(CopyBlock(), kBlockDone);
    editState.cursorPos = 4;
    InjectWriteFailure(0);
    FillPattern();
    HeadlessKeys(" ");  // closes the result box
    EXPECT_EQ(HandleHotKey("\x10"), 0);
    // Switched off again right after the call, so that the failure does not reach later file work.
    InjectWriteFailure(-1);
    EXPECT_EQ(HeadlessPendingSteps(), 0u) << "the failure was shown and answered";
    EXPECT_GT(ChangedPixels(), 0);
    // A failed paste must leave the file's six bytes as they were.
    EXPECT_EQ(ReadBytes(dir / "data.bin"), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MenuTest, NoticeBoxClosesOnItsButtonAndKeepsTheCallersFont) {
    currentFont = EditorFont();
    // A count left by some other page: the box has to end with 0 buttons and not with these three.
    buttonCount = 3;
    // Moving without a button and pressing at x 365 do nothing; x 364 is the last column of the
    // button and closes the box.
    Script({At(300, 160, 0), At(365, 160, 1), At(364, 180, 1)});
    ShowNotImplemented();
    EXPECT_EQ(HeadlessPendingSteps(), 0u) << "x 365 is past the button";
    EXPECT_TRUE(NoticeShown());
    EXPECT_EQ(ScreenText(284, 156, 9, 0xFF000000, 0xFF808080), " Alright ");
    // 320 - 175 = 145 and 144 - 55 = 89 give the first pixel of the frame, so x 144 still has the
    // pattern.
    EXPECT_EQ(ReadPixel(144, 89), Pattern(144, 89)) << "the frame is 350 x 110 around (320, 144)";
    EXPECT_EQ(ReadPixel(145, 89), 0xFF404040u);
    EXPECT_EQ(buttonCount, 0);
    EXPECT_EQ(currentFont, EditorFont());
}

TEST_F(MenuTest, ExitFromTheMenuEndsTheProgram) {
    WriteText(Path("data.bin"), "Hello");
    HeadlessKeys("\xff=");
    // The pass that reads F3 reads the mouse too, and the view entered again reads it once
    // before its loop starts; the third state highlights the title.
    Script({At(40, 8, 0), At(40, 8, 0), At(40, 8, 0), At(40, 8, 1), At(40, 230, 0)});
    // F3 enters the hex view, the press opens the Data menu and the release at y 230 picks "Exit".
    // The program must then return by itself, as no further input is queued.
    EXPECT_EQ(RunProgram(Path("data.bin")), 0);
    EXPECT_EQ(HeadlessPendingSteps(), 0u);
    EXPECT_EQ(editState.viewMode, 0);
}

}  // namespace
