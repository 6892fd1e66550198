/*
 * Runs the colour setup page against scripted mouse states and keys, then checks the stored
 * colours and the screen it leaves behind. Before a run, the test queues the whole input, because
 * the page call returns only when something in that script ends the page. Mouse states and keys
 * are played in the order they were queued, so one mouse state too many or too few in a pass
 * shifts everything after it. Tests that run the page several times reset the headless window
 * before each new run.
 */
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_setup.h"
#include "shell/colour_slots.h"
#include "app/command_dispatch.h"
#include "shell/dialog_widgets.h"
#include "shell/settings.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kNameText = 0xFFC8C8C8, kFace = 0xFF404040;

// The page reads the mouse once on entry, then twice a pass: in PollButtons and for itself.
void Entry(int x, int y, int wheel) { HeadlessMouse(x, y, 0, wheel); }
void Pass(int x, int y, int buttons, int wheel = 0) {
    HeadlessMouse(x, y, buttons, wheel);
    HeadlessMouse(x, y, buttons, wheel);
}
// A pass that reads no key, so that the page shows what the last mouse state did before a key ends it.
void Settle() {
    ScriptStep idle;
    idle.kind = ScriptStep::Idle;
    idle.polls = 1;
    HeadlessScript({idle});
}
std::string Repeat(const std::string& key, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += key;
    return out;
}

class ColourSetupTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        FillColourSlots();
    }

    // Builds the row as drawn: one space, the name, then spaces up to 28 cells. Slots count from 1
    // and the array from 0. The name may have at most 27 characters, as the unsigned subtraction
    // would wrap for a longer one.
    std::string ListedName(int slot) const {
        std::string name = " " + colourSlots[slot - 1].name.Get();
        return name + std::string(28 - name.size(), ' ');
    }
    // The first visible slot and the selected one, as the list shows them.
    struct ListState {
        int top = 0, selected = 0;
    };
    // Compares the ten visible rows, at y 60 to 240, with the padded name of every slot. The text
    // colour is the same on all rows, so only the background tells the selected row from the rest;
    // the first row can be both top and selected. A field stays 0 if no row matches, and 0 is no
    // slot number, so a list that was not drawn fails the comparison.
    ListState ShownList() const {
        ListState shown;
        for (int row = 1; row <= 10; row++) {
            int y = 40 + 20 * row;
            for (int slot = 1; slot <= colourSlotCount; slot++) {
                if (ScreenText(104, y, 28, kNameText, settings.colours[kSelectedOptionBackground]) == ListedName(slot)) {
                    shown.selected = slot;
                    if (row == 1) shown.top = slot;
                } else if (row == 1 && ScreenText(104, y, 28, kNameText, kFace) == ListedName(slot)) {
                    shown.top = slot;
                }
            }
        }
        return shown;
    }
};

TEST_F(ColourSetupTest, PlaneClicksSetTwoChannelsAndKeepTheRest) {
    struct Case {
        int x, y;
        uint32_t expected;
    };
    // A plane is 64 pixels square with 4 colour steps to a pixel. The red-green one starts at
    // 540,60, so 571,91 gives (571 - 540) * 4 = 124 = 0x7C for both channels, and blue C8 and
    // alpha 12 stay. The green-blue one starts at 540,130: 550,140 gives 10 * 4 = 0x28 twice and
    // keeps red. The last four points lie one pixel outside a plane and must change nothing.
    const Case cases[] = {
        {571, 91, 0x127C7CC8},  {540, 60, 0x120000C8},  {603, 123, 0x12FCFCC8},
        {550, 140, 0x12002828}, {603, 193, 0x1200FCFC}, {539, 91, 0x1200C8C8},
        {571, 124, 0x1200C8C8}, {571, 129, 0x1200C8C8}, {604, 140, 0x1200C8C8},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        settings.colours[kEditorForeground] = 0x1200C8C8;
        Entry(300, 300, 0);
        Pass(300, 300, 0);
        Pass(c.x, c.y, 1);
        Pass(300, 300, 0);
        HeadlessKeys(kKeyEscape);
        EXPECT_NO_THROW(RunColourSetupDialog()) << c.x << "," << c.y;
        EXPECT_EQ(settings.colours[kEditorForeground], c.expected) << c.x << "," << c.y;
        // The page must take its buttons off the shared list on leaving, or they would still be
        // there for the next page.
        EXPECT_EQ(buttonCount, 0);
    }
    // The red-green plane is redrawn with the new colour's blue.
    EXPECT_EQ(ReadPixel(545, 65), 0xFF000000u + 20 * 0x10000 + 20 * 0x100 + 0xC8);
}

TEST_F(ColourSetupTest, TheHexFieldAlwaysLeavesTheColourOpaque) {
    struct Case {
        const char* what;
        std::string keys;
        uint32_t expected;
    };
    // The first Enter opens the field, and a second Enter or an ESC closes it. ESC drops the
    // digits typed so far, so the 12 leaves no trace in 00C8C8, yet the alpha still goes from 12
    // to FF.
    const Case cases[] = {
        {"FF0000 typed", "\rFF0000\r", 0xFFFF0000},
        {"ESC at once", "\r\x1b", 0xFF00C8C8},
        {"ESC after typing", "\r12\x1b", 0xFF00C8C8},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        settings.colours[kEditorForeground] = 0x1200C8C8;
        Entry(300, 300, 0);
        // This further ESC is for the page itself, as the keys of the case only close the field.
        HeadlessKeys(c.keys + kKeyEscape);
        EXPECT_NO_THROW(RunColourSetupDialog()) << c.what;
        EXPECT_EQ(settings.colours[kEditorForeground], c.expected) << c.what;
    }
}

TEST_F(ColourSetupTest, APressMadeWhileTheFieldIsOpenActsNowhere) {
    struct Case {
        const char* what;
        int x, y;
    } cases[] = {{"OK", 560, 225}, {"the red-green plane", 571, 91}, {"a name", 200, 100}, {"a value box", 40, 100}};
    for (const Case& c : cases) {
        // The button is released either before the Enter that closes the field or only in the
        // second pass after it. In the held case the page sees a button that is already down when
        // it takes over again, and that must not count as a new click.
        for (bool heldPastClose : {false, true}) {
            HeadlessReset();
            settings.colours[kEditorForeground] = 0x1200C8C8;
            Entry(300, 300, 0);
            Pass(300, 300, 0);
            HeadlessKeys("\rFF0000");
            HeadlessMouse(c.x, c.y, 1);  // pressed while the field is open
            if (!heldPastClose) HeadlessMouse(c.x, c.y, 0);
            HeadlessKeys("\r");
            Pass(c.x, c.y, heldPastClose ? 1 : 0);
            Pass(c.x, c.y, 0);
            // The name and the value box at y 100 belong to slot 3. Had either press selected it,
            // Down would end on slot 4; slot 2 shows that the selection was still on slot 1. A
            // press that reached OK would leave steps in the queue, and one that reached the plane
            // would change FF0000.
            HeadlessKeys(std::string(kKeyDown) + kKeyEscape);
            const std::string what = std::string(c.what) + (heldPastClose ? ", held past the close" : "");
            EXPECT_NO_THROW(RunColourSetupDialog()) << what;
            EXPECT_EQ(HeadlessPendingSteps(), 0u) << what << ": the page left early";
            EXPECT_EQ(settings.colours[kEditorForeground], 0xFFFF0000u) << what;
            EXPECT_EQ(ShownList().selected, 2) << what;
        }
    }
    // Once the buttons were up, a click on OK leaves again.
    HeadlessReset();
    Entry(300, 300, 0);
    HeadlessKeys("\rFF0000\r");
    Pass(300, 300, 0);
    HeadlessMouse(560, 225, 1);  // read by the buttons' poll, which leaves
    HeadlessKeys(kKeyEscape);
    EXPECT_NO_THROW(RunColourSetupDialog());
    EXPECT_EQ(HeadlessPendingSteps(), 1u) << "left by OK, the ESC still queued";
}

TEST_F(ColourSetupTest, HoldingOnAValueBoxSelectsItsSlotThenOpensTheField) {
    Entry(300, 300, 0);
    Pass(300, 300, 0);
    Pass(40, 105, 1);  // slot 3's box: selected, the field not yet open
    Pass(40, 105, 1);  // still held: the field opens
    Settle();  // the pass's own key read finds nothing
    HeadlessKeys("00FF00\r");
    Pass(300, 300, 0);
    HeadlessKeys(kKeyEscape);
    // This run enters the page by its menu command, so the link from the command number to the
    // page is tested as well.
    EXPECT_NO_THROW(RunMenuCommand(34));
    EXPECT_EQ(settings.colours[kSelectionForeground], 0xFF00FF00u);
    EXPECT_EQ(settings.colours[kEditorForeground], 0xFF00C8C8u);
    EXPECT_EQ(ShownList().selected, 3);
}

TEST_F(ColourSetupTest, ScrollLimits) {
    // Exactly one of the two fields is used: an empty key string marks a wheel action.
    struct Action {
        std::string keys;  // keys, or else one wheel count
        int wheel = 0;
    };
    struct Case {
        const char* what;
        bool enterOutside;
        std::vector<Action> actions;
        int top, selected;
    };
    auto keys = [](const std::string& k) { return Action{k, 0}; };
    auto wheel = [](int count) {
        std::vector<Action> out;
        out.push_back(Action{"", count});
        return out;
    };
    // The wheel value is a running count, and the page acts on its change since the last read. The
    // starting count is left out and the final one included, so wheelTo(0, -3) gives -1, -2 and
    // -3, one notch a pass.
    auto wheelTo = [](int from, int to) {
        std::vector<Action> out;
        for (int w = from; w != to; w += from < to ? 1 : -1) out.push_back(Action{"", w + (from < to ? 1 : -1)});
        return out;
    };
    auto join = [](std::vector<Action> a, const std::vector<Action>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // With 19 slots and ten rows, the top slot runs from 1 to 10. Twelve times Down gives
    // selection 13 and top 4; ten times Up then reaches slot 3 and pulls the top to 3 with it. The
    // wheel moves the top and shifts the selection only as far as needed to keep it in view: from
    // top 10 and selection 19, one notch up shows slots 9 to 18, so the selection becomes 18.
    const Case cases[] = {
        {"Up at slot 1", false, {keys(kKeyUp)}, 1, 1},
        {"Down to slot 10", false, {keys(Repeat(kKeyDown, 9))}, 1, 10},
        {"Down from slot 10 scrolls", false, {keys(Repeat(kKeyDown, 10))}, 2, 11},
        {"Down stops at slot 19", false, {keys(Repeat(kKeyDown, 30))}, 10, 19},
        {"Up scrolls back to the selection", false, {keys(Repeat(kKeyDown, 12) + Repeat(kKeyUp, 10))}, 3, 3},
        {"wheel down 9 times raises the selection", false, wheelTo(0, -9), 10, 10},
        {"wheel down stops at top 10", false, wheelTo(0, -12), 10, 10},
        {"wheel up keeps a selection still in view", false, join(wheelTo(0, -9), wheelTo(-9, -8)), 9, 10},
        {"wheel up lowers the selection", false, join({keys(Repeat(kKeyDown, 18))}, wheelTo(0, 1)), 9, 18},
        {"wheel up at top 1", false, wheelTo(0, 3), 1, 1},
        {"entering outside: the first count inside is no move", true, wheel(-3), 1, 1},
        {"entering outside: later counts move", true, join(wheel(-3), wheel(-4)), 2, 2},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        // With the mouse outside, the page has no wheel count to start from. The first count read
        // inside, -3, only sets that start, and -4 is then one notch down.
        if (c.enterOutside) {
            HeadlessMouseOutside();
        } else {
            Entry(300, 300, 0);
        }
        for (const Action& a : c.actions) {
            if (a.keys.empty()) {
                Pass(300, 300, 0, a.wheel);
            } else {
                HeadlessKeys(a.keys);
            }
        }
        Settle();
        HeadlessKeys(kKeyEscape);
        EXPECT_NO_THROW(RunColourSetupDialog()) << c.what;
        ListState shown = ShownList();
        EXPECT_EQ(shown.top, c.top) << c.what;
        EXPECT_EQ(shown.selected, c.selected) << c.what;
    }
}

TEST_F(ColourSetupTest, SamplesShowEachColourAgainstItsPartner) {
    Entry(300, 300, 0);
    for (int w = -1; w >= -9; w--) Pass(300, 300, 0, w);  // slots 10..19
    Settle();
    HeadlessKeys(kKeyEscape);
    EXPECT_NO_THROW(RunColourSetupDialog());
    // A row's box shows that slot's six hex digits between two spaces. With top 10, the row at y
    // 140 is slot 14, which is index 13 here. A foreground colour is the text colour of its box
    // and a background colour fills it, each against its partner.
    const uint32_t* c = settings.colours;
    EXPECT_EQ(ScreenText(32, 140, 8, c[13], 0xFF202020), " 00C800 ") << "Figure foreground on its fixed partner";
    EXPECT_EQ(ScreenText(32, 180, 8, 0xFFC8C8C8, c[15]), " C84010 ") << "its partner as text on a background";
    EXPECT_EQ(ScreenText(32, 240, 8, c[17], c[18]), " 000000 ") << "Console background";
    EXPECT_EQ(ScreenText(32, 60, 8, c[9], c[1]), " C8C8C8 ") << "Editor cursor";

    HeadlessReset();
    Entry(300, 300, 0);
    HeadlessKeys(kKeyEscape);
    EXPECT_NO_THROW(RunColourSetupDialog());
    EXPECT_EQ(ScreenText(32, 60, 8, c[0], c[1]), " 00C8C8 ");
    EXPECT_EQ(ScreenText(32, 80, 8, c[0], c[1]), " 000064 ");
    EXPECT_EQ(ScreenText(32, 140, 8, c[4], c[5]), " 000000 ") << "an alpha-0 colour shows its RGB";
}

TEST_F(ColourSetupTest, LeavingDrawsTheMainScreenInTheNewColours) {
    Entry(300, 300, 0);
    HeadlessKeys(Repeat(kKeyDown, 5) + "\r123456\r" + kKeyEscape);  // slot 6, Menu background
    EXPECT_NO_THROW(RunColourSetupDialog());
    EXPECT_EQ(settings.colours[kMenuBackground], 0xFF123456u);
    // Read after the page has returned, so this pixel belongs to the main screen's menu bar and
    // not to the page.
    EXPECT_EQ(ReadPixel(630, 5), 0xFF123456u);
}

}  // namespace
