#include <gtest/gtest.h>

#include "platform/headless/headless.h"

namespace {

// No polling loop may hang a test: one that reads only the mouse while an idle step waits
// for key reads ends the run, while a loop that reads keys too takes the idle step.
TEST(Headless, ALoopThatGetsNowhereEndsTheRun) {
    HeadlessReset();
    ScriptStep idle;
    idle.kind = ScriptStep::Idle;
    idle.polls = 1000;
    HeadlessScript({idle});
    EXPECT_THROW(
        for (;;) ReadMouse(), HeadlessScriptEnd);

    HeadlessReset();
    HeadlessScript({idle});
    HeadlessKeys("x");
    std::string key;
    for (int pass = 0; pass < 2000 && key.empty(); pass++) {
        key = ReadKey();
        ReadMouse();
    }
    EXPECT_EQ(key, "x");
}

}  // namespace
