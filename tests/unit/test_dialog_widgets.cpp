/*
 * Checks the dialog frame and push buttons by drawing them into the headless frame buffer and
 * reading single pixels back. The fixture paints the whole screen in a marker colour first, so a
 * test can tell a drawn pixel from one that was left alone. Button tests fill the shared button
 * table through AddButton, queue one mouse state per poll, and compare the returned id, the
 * outlines and the number of frame unlocks. The table, font and text colours are globals, so each
 * test starts from a reset state.
 */
#include <algorithm>
#include <vector>

#include "app/program_state.h"
#include "platform/headless/headless.h"
#include "shell/dialog_widgets.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

// The drawing colours below all have 0xFF as their top byte and this one has 0x12, so none of them
// can be mistaken for it.
constexpr uint32_t kUntouched = 0x12345678;
constexpr uint32_t kFace = 0xFF404040, kLight = 0xFF808080, kDark = 0xFF202020;
constexpr uint32_t kPale = 0xFFC8C8C8, kHover = 0xFFFF6400, kBlack = 0xFF000000;

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        ResetProgramState();
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
    }
    void TearDown() override {
        // The font globals outlive a test, so both are cleared to keep the all-ones font from
        // reaching the next one.
        fontBuffer.clear();
        currentFont = nullptr;
    }
    static std::vector<uint32_t> Screen() {
        return std::vector<uint32_t>(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight);
    }
};

struct PixelCase {
    int x, y;
    uint32_t colour;
};

TEST_F(WidgetTest, FrameOf400By160CoversItsBoxWithTwoPixelBevels) {
    DrawDialogFrame(400, 160);
    // Both edges are inclusive: x runs from 120 to 520 and y from 64 to 224. In each of the two
    // rings the top and right sides are light, the left and bottom sides dark, and the top-left
    // and bottom-right corners keep the face colour.
    const PixelCase cases[] = {
        {120, 64, kFace},  {121, 64, kLight}, {520, 64, kLight},  {520, 223, kLight}, {520, 224, kFace},
        {120, 65, kDark},  {120, 224, kDark}, {519, 224, kDark},  {122, 65, kLight},  {519, 65, kLight},
        {519, 222, kLight}, {519, 223, kFace}, {121, 66, kDark},  {121, 223, kDark},  {518, 223, kDark},
        {121, 65, kFace},  {122, 66, kFace},  {320, 144, kFace},  {518, 222, kFace},
        {119, 100, kUntouched}, {521, 100, kUntouched}, {300, 63, kUntouched}, {300, 225, kUntouched},
    };
    for (const PixelCase& c : cases) EXPECT_EQ(ReadPixel(c.x, c.y), c.colour) << c.x << "," << c.y;
    std::vector<uint32_t> frame160 = Screen();
    // Inclusive edges make this 401 by 161 rather than 400 by 160; a stray pixel outside the box
    // would raise the count.
    EXPECT_EQ(std::count_if(frame160.begin(), frame160.end(), [](uint32_t p) { return p != kUntouched; }),
              401 * 161);

    std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
    DrawDialogFrame(400, 161);
    EXPECT_TRUE(Screen() == frame160) << "an odd height draws the same frame";
}

TEST_F(WidgetTest, AddButtonFillsFiveSlotsAndDropsTheRest) {
    for (int i = 1; i <= 5; i++) EXPECT_EQ(AddButton(10 * i, 20, "b", static_cast<uint16_t>(i)), i);
    // Marks the last slot so that the checks below also notice a rejected sixth button that
    // overwrites only this flag.
    buttonTable[4].disabled = kButtonDisabled;
    EXPECT_EQ(AddButton(99, 99, "extra", 6), 0);
    EXPECT_EQ(buttonCount, 5);
    EXPECT_EQ(buttonTable[4].id, 5);
    EXPECT_EQ(buttonTable[4].x, 50);
    EXPECT_EQ(buttonTable[4].disabled, kButtonDisabled);
}

// A disabled button first, an enabled one overlapping it, and a third apart.
// Outlines are read on an edge that no other button covers.
TEST_F(WidgetTest, PollButtonsFollowsTheScriptedMouse) {
    // The captions begin with a space, which a real font would leave blank; with every bit set,
    // its cell can be probed for the caption colour.
    fontBuffer.assign(2 * kFontBytes, 0xFF);  // every glyph pixel in the foreground colour
    currentFont = EditorFont();
    SetTextColours(0xFF111111, 0xFF222222);
    AddButton(250, 150, " Yes ", 1);  // (250,150)-(306,182)
    buttonTable[0].disabled = kButtonDisabled;
    AddButton(260, 150, " Ok ", 7);   // (260,150)-(308,182)
    AddButton(400, 150, " No ", 2);   // (400,150)-(448,182)

    struct Step {
        int x, y, buttons;  // x -1: the pointer outside the window
        uint16_t result;
        uint32_t outlineA, outlineB, outlineC;
        int redraws;
    };
    // The steps build on each other, because a redraw is expected only where an outline changes.
    // Moving from the second button to the third costs 2, one to clear the old hover and one to
    // show the new.
    const Step steps[] = {
        {0, 0, 0, 0, kBlack, kPale, kPale, 3},          // first poll draws all three
        {280, 160, 0, 0, kBlack, kHover, kPale, 1},     // hover: the disabled one keeps its outline
        {280, 160, 1, 7, kBlack, kHover, kPale, 0},     // click goes past the disabled button
        {280, 160, 1, 7, kBlack, kHover, kPale, 0},     // held: reported again
        {280, 160, 3, 0, kBlack, kHover, kPale, 0},     // another button with it: no click
        {448, 182, 1, 2, kBlack, kPale, kHover, 2},     // bottom-right corner is inside
        {449, 182, 1, 0, kBlack, kPale, kPale, 1},      // one pixel right is outside
        {420, 160, 0, 0, kBlack, kPale, kHover, 1},
        {-1, -1, -1, 0, kBlack, kPale, kPale, 1},       // leaving the window clears the hover
        {300, 170, 1, 7, kBlack, kHover, kPale, 1},
    };
    int n = 0;
    for (const Step& s : steps) {
        if (s.x < 0) HeadlessMouseOutside();
        else HeadlessMouse(s.x, s.y, s.buttons);
        // The count keeps running across steps, so only the difference over this one poll is
        // compared.
        int unlocks = HeadlessUnlockCount();
        EXPECT_EQ(PollButtons(), s.result) << "step " << n;
        // x 250 lies left of the second button and x 308 right of the first, so the overlap from
        // 260 to 306 cannot hide either outline.
        EXPECT_EQ(ReadPixel(250, 166), s.outlineA) << "step " << n;
        EXPECT_EQ(ReadPixel(308, 166), s.outlineB) << "step " << n;
        EXPECT_EQ(ReadPixel(400, 166), s.outlineC) << "step " << n;
        EXPECT_EQ(HeadlessUnlockCount() - unlocks, s.redraws) << "step " << n << ": redraws, each one reaching the screen";
        EXPECT_FALSE(FrameLocked());
        n++;
    }
    EXPECT_EQ(buttonTable[0].drawState, 1);
    EXPECT_EQ(ReadPixel(258, 158), kFace) << "disabled caption";
    EXPECT_EQ(ReadPixel(268, 158), kBlack) << "enabled caption";
    EXPECT_EQ(ReadPixel(253, 153), kLight) << "button face";
    EXPECT_EQ(currentFont, EditorFont()) << "the caller's font comes back";
    EXPECT_EQ(textPalette[3], 0xFF111111u) << "and its colours";
}

}  // namespace
