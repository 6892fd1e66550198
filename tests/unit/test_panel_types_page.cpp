/*
 * Checks how a panel slot is normalised, first through a table of slots and then through the
 * dialog that edits them. The dialog tests queue mouse and key steps beforehand, and the dialog
 * then consumes them until a key or OK ends it. Results are read back from the global panelSlots
 * and, in places, from the text left on the screen. The slots live on between dialog runs within a
 * test, so each run there builds on the names, sizes and flags left by the one before.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "app/command_dispatch.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/panel_types_page.h"

namespace {

struct Point {
    int x, y;
};

// Control centres.
Point SlotIcon(int i) { return {40, 48 + 20 * i + 9}; }
// Options count j from 0 and slots count i from 1, yet they share rows: SizeIcon(0) and
// SlotIcon(1) both lie at y 77.
Point SizeIcon(int j) { return {498, 68 + 20 * j + 9}; }
Point RadixIcon(int j) { return {328, 68 + 20 * j + 9}; }
const Point kBigEndian{498, 169}, kSigned{328, 169};
const Point kInteger{328, 199}, kFloat{328, 219}, kUnicode{498, 199}, kDeltaTime{498, 219};
const Point kOk{600, 250};

// The name starts as "old name", so a matching name afterwards shows that the normaliser rewrote
// it.
PanelSlot Slot(const char* kind, uint8_t size, const char* radix, bool isSigned, bool big) {
    PanelSlot s{};
    s.name.Set("old name");
    s.kind.Set(kind);
    s.radix.Set(radix);
    s.size = size;
    s.isSigned = isSigned ? kOn : kOff;
    s.bigEndian = big ? kOn : kOff;
    return s;
}

// The slot to normalise, then what its fields must hold afterwards. The flags are compared as
// stored bytes, 255 for on and 0 for off.
struct NameCase {
    PanelSlot slot;
    const char* name;
    uint8_t size, bigEndian, isSigned;
    const char* radix;
};

TEST(PanelSlotNaming, NormalisedByKind) {
    // A name is built from the fields: U for unsigned, B for big-endian, the type, then the radix
    // in brackets unless it is D, as in "UBDWord (H)". The kind overrides fields that do not suit
    // it. Floating point forces signed and D, Unicode forces unsigned and H, and a delta-time
    // becomes four big-endian unsigned bytes. An F slot of size 1 and a U slot of size 8 both end
    // with size 4.
    const NameCase cases[] = {
        {Slot("I", 2, "D", true, false), "Word", 2, 0, 255, "D"},
        {Slot("I", 4, "H", false, true), "UBDWord (H)", 4, 255, 0, "H"},
        {Slot("I", 8, "H", false, true), "UBQWord (H)", 8, 255, 0, "H"},
        {Slot("I", 1, "B", true, false), "Byte (B)", 1, 0, 255, "B"},
        {Slot("I", 3, "D", false, false), "U3-byte", 3, 0, 0, "D"},
        {Slot("F", 8, "H", false, false), "Double", 8, 0, 255, "D"},
        {Slot("F", 1, "D", true, false), "Single", 4, 0, 255, "D"},
        {Slot("F", 4, "D", true, true), "BSingle", 4, 255, 255, "D"},
        {Slot("F", 6, "D", true, true), "Pascal Real", 6, 0, 255, "D"},
        {Slot("F", 16, "D", true, false), "Invalid", 16, 0, 255, "D"},
        {Slot("U", 1, "D", true, true), "UTF-8BE", 1, 255, 0, "H"},
        {Slot("U", 2, "B", true, false), "UTF-16", 2, 0, 0, "H"},
        {Slot("U", 8, "H", false, false), "UTF-32", 4, 0, 0, "H"},
        {Slot("D", 1, "D", true, false), "MIDI Delta-Time", 4, 255, 0, "D"},
        {Slot("D", 4, "O", false, true), "Delta-Time (O)", 4, 255, 0, "O"},
        {Slot("X", 3, "Q", true, false), "Unknown", 3, 0, 255, "Q"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The table is const and the normaliser changes its argument in place, so it works on a
        // copy.
        PanelSlot s = c.slot;
        NormalisePanelSlot(s);
        EXPECT_EQ(s.name.Get(), c.name);
        EXPECT_EQ(s.size, c.size);
        EXPECT_EQ(s.bigEndian, c.bigEndian);
        EXPECT_EQ(s.isSigned, c.isSigned);
        EXPECT_EQ(s.radix.Get(), c.radix);
    }
}

class PanelTypesPageTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    // Undoes the set-up in reverse: the fonts go before the base class cleans up.
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    // A press read by the button poll and by the page, then the release, likewise.
    static void Click(Point p, int presses = 2) {
        for (int i = 0; i < presses; i++) HeadlessMouse(p.x, p.y, 1);
        HeadlessMouse(p.x, p.y, 0);
        HeadlessMouse(p.x, p.y, 0);
    }
    static void Run(const std::vector<Point>& clicks) {
        for (Point p : clicks) Click(p);
        // The key must come last in the queue, since it ends the dialog that reads the clicks.
        HeadlessKeys("q");
        RunPanelDataTypesDialog();
        // Steps left over would mean that the dialog ended before it had read all the clicks.
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
    }
    // Takes the slot number as SlotIcon does, from 1, so S(1) is panelSlots[0].
    static const PanelSlot& S(int i) { return panelSlots[i - 1]; }
};

TEST_F(PanelTypesPageTest, ClicksChangeTheSelectedSlot) {
    Run({SlotIcon(5), RadixIcon(3)});
    EXPECT_EQ(S(5).name.Get(), "Word (H)");
    // Signed is a toggle: it was on after the first run, so this click adds the U to "Word (H)".
    Run({SlotIcon(5), kSigned});
    EXPECT_EQ(S(5).name.Get(), "UWord (H)");
    Run({SlotIcon(5), kBigEndian});
    EXPECT_EQ(S(5).name.Get(), "UBWord (H)");
    EXPECT_EQ(S(5).bigEndian, kOn);
    EXPECT_EQ(S(5).isSigned, kOff);
    EXPECT_EQ(S(1).name.Get(), "UByte") << "the slot selected at the start is not touched";
    // The expected text is padded to the 16 characters read, so remains of a longer label would
    // show.
    EXPECT_EQ(ScreenText(184, 272 + 20 * 5, 16, 0xFFB4B4B4, 0xFF404040), "UBWord (H)      ") << "the row label";

    Run({SlotIcon(8), kFloat});
    EXPECT_EQ(S(8).name.Get(), "Double");
    EXPECT_EQ(S(8).isSigned, kOn);
    EXPECT_EQ(S(8).bigEndian, kOff);
    // The page refuses what the normaliser alone would accept: in the table above, a big-endian F
    // slot of size 4 becomes "BSingle".
    Run({SlotIcon(8), SizeIcon(1), kBigEndian});
    EXPECT_EQ(S(8).name.Get(), "Single") << "no big endian for a floating-point slot";
    EXPECT_EQ(S(8).size, 4);
    EXPECT_EQ(S(8).bigEndian, kOff);

    Run({SlotIcon(4), kUnicode, kBigEndian});
    EXPECT_EQ(S(4).name.Get(), "UTF-16BE");
    EXPECT_EQ(S(4).radix.Get(), "H");
    Run({SlotIcon(4), RadixIcon(2)});
    EXPECT_EQ(S(4).radix.Get(), "H") << "undone by the normalising";

    Run({SlotIcon(3), kDeltaTime});
    EXPECT_EQ(S(3).name.Get(), "MIDI Delta-Time");
    // The radix click is accepted, but the size click is undone, because a delta-time keeps its 4
    // bytes.
    Run({SlotIcon(3), RadixIcon(3), SizeIcon(0)});
    EXPECT_EQ(S(3).name.Get(), "Delta-Time (H)");
    EXPECT_EQ(S(3).size, 4);
    EXPECT_EQ(S(3).bigEndian, kOn);
    // Going back to integer keeps what the delta-time left behind: unsigned, big-endian, 4 bytes
    // and radix H.
    Run({SlotIcon(3), kInteger});
    EXPECT_EQ(S(3).name.Get(), "UBDWord (H)");
}

TEST_F(PanelTypesPageTest, HeldButtonsAndMissedControls) {
    // Held on Signed: one toggle until the button is released.
    Click(kSigned, 8);
    // Slot 1 starts unsigned, so three toggles, counting the long press as one, end with signed
    // on.
    Click(kSigned);
    Click(kSigned);
    HeadlessKeys("q");
    RunPanelDataTypesDialog();
    EXPECT_EQ(S(1).isSigned, kOn);
    EXPECT_EQ(S(1).name.Get(), "Byte");

    // Slot 9's would-be place, gaps, other buttons: nothing changes, slot 1 stays selected.
    const std::vector<uint8_t> before = [] {
        // Comparing the encoded records of all slots catches a change in any encoded field, not
        // just in the name.
        std::vector<uint8_t> bytes(kPanelSlotBytes * kMaxPanelSlots);
        for (int i = 0; i < kMaxPanelSlots; i++) EncodePanelSlot(panelSlots[i], bytes.data() + kPanelSlotBytes * i);
        return bytes;
    }();
    Click({40, 228 + 5});
    Click({328, 68 + 18});  // between two radix options
    HeadlessMouse(328, 199 + 20, 2);  // the right button on Floating point
    // The left button joins the held right one here, and that must not count as a click either.
    HeadlessMouse(328, 199 + 20, 3);
    HeadlessMouse(328, 219, 0);
    Click({100, 100});
    HeadlessKeys("q");
    RunPanelDataTypesDialog();
    std::vector<uint8_t> after(kPanelSlotBytes * kMaxPanelSlots);
    for (int i = 0; i < kMaxPanelSlots; i++) EncodePanelSlot(panelSlots[i], after.data() + kPanelSlotBytes * i);
    EXPECT_EQ(after, before);
}

TEST_F(PanelTypesPageTest, OkAndTheMenuCommand) {
    Click(SlotIcon(2));
    Click(RadixIcon(0));
    // One press and one release, without the repeats of Click, because OK ends the dialog and
    // further steps would stay in the queue. No key is queued, so OK has to do it.
    HeadlessMouse(kOk.x, kOk.y, 1);
    HeadlessMouse(kOk.x, kOk.y, 0);
    RunPanelDataTypesDialog();
    EXPECT_EQ(HeadlessPendingSteps(), 0u);
    EXPECT_EQ(S(2).name.Get(), "UByte (B)");
    EXPECT_EQ(buttonCount, 0);

    // The key is queued before the command, which runs the dialog and returns once it has ended.
    // The page's text is still on the screen for the checks below.
    HeadlessKeys(" ");
    EXPECT_TRUE(RunMenuCommand(32));
    EXPECT_EQ(ScreenText(522, 162, 10, 0xFFC8C8C8, 0xFF404040), "Big Endian");
    EXPECT_EQ(ScreenText(72, 50 + 20 * 2, 9, 0xFF00C800, 0xFF202020), "UByte (B)");
}

}  // namespace
