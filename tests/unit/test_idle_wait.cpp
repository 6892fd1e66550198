/*
 * Checks that loops waiting for input rest in the platform's idle wait instead of spinning. A
 * script feeds a number of empty polls and then a closing key, and the count of idle waits is
 * compared with the number of polls. The dialogs are called directly, the file view through
 * RunProgram.
 */
#include <functional>
#include <string>

#include "platform/headless/headless.h"
#include "shell/colour_setup.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/info_boxes.h"
#include "shell/message_box.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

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
        buttonCount = 0;
        ScriptStep idle;
        idle.kind = ScriptStep::Idle;
        idle.polls = kIdlePasses;
        // The idle step is queued ahead of the closing key, so the loop meets 30 empty polls
        // before it can end.
        HeadlessScript({idle});
        HeadlessKeys(c.closingKey);
        // Running out of script throws, so a loop that ignores its closing key fails here instead
        // of hanging.
        ASSERT_NO_THROW(c.run());
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
        // A lower bound, since a loop may rest more often than the script has empty polls.
        EXPECT_GE(HeadlessIdleWaits(), kIdlePasses);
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
