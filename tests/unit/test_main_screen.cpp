/*
 * Draws the main screen once per test and reads back the menu bar, the data panel and the block
 * box. Labels are compared as text recognised in their exact colours, so a wrong position, font or
 * colour fails too; edges are checked by single pixels on both sides of a border. Panel row i
 * starts at y = 272 + 20 * i.
 */
#include <string>

#include "platform/headless/headless.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/main_screen.h"
#include "shell/menu_table.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kPanel = 0xFF404040;
constexpr uint32_t kLabel = 0xFFB4B4B4;
constexpr uint32_t kBlockBox = 0xFF484440;

class MainScreenTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        editState.fileWritable = kOn;
    }
    // The text gives only the number of cells to read; the result is what the screen shows there.
    std::string Label(int x, int y, const std::string& text, uint32_t bg = kPanel) const {
        return ScreenText(x, y, static_cast<int>(text.size()), kLabel, bg);
    }
};

TEST_F(MainScreenTest, MenuBarAndPanelLabelsReadBack) {
    // Font and highlight are set beforehand, so the checks at the end can tell that drawing resets
    // the highlight and keeps the caller's font.
    currentFont = EditorFont();
    menuHighlight = 2;
    DrawMainScreen();
    EXPECT_EQ(ScreenText(0, 0, 80, settings.colours[kMenuForeground], settings.colours[kMenuBackground]),
              "    Data    Blocks    Settings    Help" + std::string(42, ' '));
    for (int i = 1; i <= 8; i++) {
        std::string name = panelSlots[i - 1].name.Get();
        EXPECT_EQ(Label(184, 272 + 20 * i, name), name) << i;
        EXPECT_EQ(ReadPixel(16, 272 + 20 * i), 0xFF202020u) << "input box of row " << i;
    }
    EXPECT_EQ(Label(388, 314, "File Seek"), "File Seek");
    EXPECT_EQ(Label(524, 314, "File Size"), "File Size");
    EXPECT_EQ(Label(380, 374, "Block Start", kBlockBox), "Block Start");
    EXPECT_EQ(Label(524, 374, "Block End", kBlockBox), "Block End");
    EXPECT_EQ(Label(450, 432, "Block Size", kBlockBox), "Block Size");
    EXPECT_EQ(menuHighlight, 0) << "the bar is drawn without a highlight";
    EXPECT_EQ(currentFont, EditorFont());
}

TEST_F(MainScreenTest, PanelFrameAndBlockBoxEdges) {
    DrawMainScreen();
    // Left, middle and right: the frame line runs across the whole screen.
    for (int x : {0, 320, 639}) {
        EXPECT_EQ(ReadPixel(x, 272), 0xFF808080u);
        EXPECT_EQ(ReadPixel(x, 273), 0xFF808080u);
        EXPECT_EQ(ReadPixel(x, 15), settings.colours[kMenuBackground]);
    }
    EXPECT_EQ(ReadPixel(1, 274), kPanel);
    EXPECT_EQ(ReadPixel(354, 370), 0xFF787878u);
    EXPECT_EQ(ReadPixel(629, 451), 0xFF787878u);
    // The dark edge lies one pixel right of and below the light one; at (631, 453) the panel
    // begins again.
    EXPECT_EQ(ReadPixel(630, 452), 0xFF202020u);
    EXPECT_EQ(ReadPixel(355, 371), 0xFF202020u);
    EXPECT_EQ(ReadPixel(400, 460), kPanel);
    EXPECT_EQ(ReadPixel(631, 453), kPanel);
}

TEST_F(MainScreenTest, OnlyTheConfiguredRowsAreDrawnWithTrimmedNames) {
    panelSlotCount = 3;
    panelSlots[1].name.Set("  Padded  ");
    DrawMainScreen();
    // The blanks in front are dropped, so the name starts at x 184. Those behind it look the same
    // as empty panel.
    EXPECT_EQ(Label(184, 312, "Padded  "), "Padded  ");
    EXPECT_EQ(ReadPixel(16, 352), kPanel) << "row 4 has no input box";
    EXPECT_EQ(Label(184, 352, "     "), "     ");
}

}  // namespace
