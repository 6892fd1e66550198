/*
 * Checks the question asked before the program exits, by its return value and by what it leaves in
 * the frame buffer. Input is queued in the headless platform before ConfirmExit is called, and the
 * number of steps left over shows how much of it was read. A return of 255 means leave and 0 means
 * stay.
 */
#include <algorithm>
#include <functional>

#include "platform/headless/headless.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

// A filler that differs from the dialog colours checked below, so any pixel still holding it was
// not drawn on.
constexpr uint32_t kUntouched = 0x12345678;

class ExitQuestionTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        currentFont = EditorFont();  // as a view calls it
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
    }
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
};

TEST_F(ExitQuestionTest, WithoutAPendingBackupLeavesAtOnceAndDrawsNothing) {
    // An answer of No is waiting, so a question asked by mistake would return 0 and use up the
    // key.
    HeadlessKeys("n");
    EXPECT_EQ(ConfirmExit(), 255);
    EXPECT_TRUE(std::all_of(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight,
                            [](uint32_t p) { return p == kUntouched; }));
    EXPECT_EQ(HeadlessPendingSteps(), 1u) << "no input was read";
}

TEST_F(ExitQuestionTest, PendingBackupAsksAndTakesYesOnlyFromYOrTheYesButton) {
    struct Case {
        const char* what;
        std::function<void()> script;
        uint8_t result;
    };
    const Case cases[] = {
        {"y", [] { HeadlessKeys("y"); }, 255},
        {"Y", [] { HeadlessKeys("Y"); }, 255},
        {"n", [] { HeadlessKeys("n"); }, 0},
        {"ESC", [] { HeadlessKeys("\x1b"); }, 0},
        {"cursor key", [] { HeadlessKeys("\xffH"); }, 0},
        {"click on Yes", [] { HeadlessMouse(270, 160, 0); HeadlessMouse(270, 160, 1); }, 255},
        {"right button on Yes, then n", [] { HeadlessMouse(270, 160, 2); HeadlessKeys("n"); }, 0},
        {"click on No", [] { HeadlessMouse(340, 170, 0); HeadlessMouse(340, 170, 1); }, 0},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so that none depends on what the previous call left behind.
        editState.backupPending = kOn;
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
        c.script();
        EXPECT_EQ(ConfirmExit(), c.result) << c.what;
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << c.what;
        EXPECT_EQ(buttonCount, 0) << c.what;
        EXPECT_EQ(currentFont, EditorFont()) << c.what << ": the view's font comes back";
        EXPECT_FALSE(FrameLocked()) << c.what;
    }
    // From here on the screen is the one left by the last case, the click on No. Moving another
    // case to the end would change which button is highlighted.
    EXPECT_EQ(ReadPixel(120, 64), 0xFF404040u);
    EXPECT_EQ(ReadPixel(119, 64), kUntouched);
    EXPECT_EQ(ScreenText(140, 108, 45, 0xFFC8C8C8, 0xFF404040), "There's a pending backup and it will be lost!");
    EXPECT_EQ(ScreenText(200, 124, 30, 0xFFC8C8C8, 0xFF404040), "Are you sure you want to exit?");
    EXPECT_EQ(ScreenText(258, 158, 5, 0xFF000000, 0xFF808080), " Yes ");
    EXPECT_EQ(ScreenText(338, 158, 4, 0xFF000000, 0xFF808080), " No ");
    EXPECT_EQ(ReadPixel(330, 166), 0xFFFF6400u) << "No was under the pointer last";
}

}  // namespace
