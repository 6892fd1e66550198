#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_setup.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/info_boxes.h"
#include "shell/message_box.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/backup.h"

namespace {

class IdleWaitTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
};

// A loop that finds nothing to do rests in the idle wait on every pass instead of spinning;
// the key that ends it is still taken.
TEST_F(IdleWaitTest, IdleLoopsRestOnEveryPass) {
    constexpr int kIdlePasses = 30;
    struct Case {
        const char* what;
        std::function<void()> run;
        std::string closingKey;
    } cases[] = {
        {"message box", [] { ShowMessageBox({"Nothing to do"}); }, "\r"},
        {"exit question",
         [] {
             editState.backupPending = kOn;
             ConfirmExit();
         },
         "n"},
        {"licence box", [] { ShowLicenseBox(); }, "\x1b"},
        {"default editor dialog", [] { RunDefaultEditorDialog(); }, "\x1b"},
        {"colour setup", [] { RunColourSetupDialog(); }, "\x1b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        ScriptStep idle;
        idle.kind = ScriptStep::Idle;
        idle.polls = kIdlePasses;
        HeadlessScript({idle});
        HeadlessKeys(c.closingKey);
        ASSERT_NO_THROW(c.run());
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
        EXPECT_GE(HeadlessIdleWaits(), kIdlePasses);
    }
}

// Pages that ignore keys take and drop them, the window's close request among them: the click
// behind the keys still reaches the page, and no key is left over for the page below.
TEST_F(IdleWaitTest, PagesThatIgnoreKeysDropThem) {
    struct Case {
        const char* what;
        std::function<void()> run;
        int closeX, closeY;  // the button that closes the page; -1: the wait for a release
        bool releaseRead;    // the page waits for the closing press to end
    } cases[] = {
        {"backup dialog", [] { RunBackupDialog(); }, 430, 170, true},
        {"seek base dialog", [] { RunSeekBaseDialog(); }, 360, 180, false},
        {"release wait", [] { WaitForButtonRelease(); }, -1, -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        HeadlessMouse(300, 100, c.closeX < 0 ? 1 : 0);
        HeadlessKeys(std::string("x\r\x1b") + kKeyCloseWindow);
        if (c.closeX < 0) {
            HeadlessMouse(300, 100, 0);
        } else {
            HeadlessMouse(c.closeX, c.closeY, 1);
            if (c.releaseRead) HeadlessMouse(c.closeX, c.closeY, 0);
        }
        ASSERT_NO_THROW(c.run());
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
    }
}

TEST_F(IdleWaitTest, TheViewRestsWhileNothingHappens) {
    WriteBytes(dir / "data.bin", std::vector<uint8_t>(100, 7));
    ScriptStep idle;
    idle.kind = ScriptStep::Idle;
    idle.polls = 50;
    HeadlessScript({idle});
    HeadlessKeys("\x1b");
    EXPECT_EQ(RunProgram(Path("data.bin")), 0);
    EXPECT_GE(HeadlessIdleWaits(), 50);
}

}  // namespace
