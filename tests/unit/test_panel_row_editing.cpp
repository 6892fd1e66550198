/*
 * Drives the panel's row editor with queued keystrokes and compares the data file on disk with the
 * expected bytes. The fixture opens a small file at a one-based cursor, puts the slot under test
 * into row 1, decodes the page and runs the editor on it. Keys still waiting in the headless queue
 * afterwards tell whether a field was opened. Slots, cursor, page and queue are shared globals, so
 * the steps depend on their order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/panel_row_editing.h"
#include "views/panel_values.h"
#include "views/status_panel.h"
#include "views/page_buffer.h"
#include "views/view_registry.h"

namespace {

using Bytes = std::vector<uint8_t>;

const std::string kClear(70, '\b');  // every field's text down to "0"

std::string Hex(const Bytes& bytes, size_t count) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Stops at the shorter of `count` and the data, so asking for one byte more than expected
    // makes a lengthened file show up as a longer string.
    for (size_t i = 0; i < count && i < bytes.size(); i++) {
        if (!out.empty()) out += ' ';
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Size comes before radix here; the flags are stored as kOn or kOff, not as bool.
PanelSlot Slot(const char* kind, uint8_t size, const char* radix, bool isSigned, bool big) {
    PanelSlot s{};
    s.name.Set("test");
    s.kind.Set(kind);
    s.radix.Set(radix);
    s.size = size;
    s.isSigned = isSigned ? kOn : kOff;
    s.bigEndian = big ? kOn : kOff;
    return s;
}

class PanelRowEditingTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    void TearDown() override {
        // Undoes the write failure that a test may have set, so that it cannot reach the next
        // test.
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }

    void Open(const Bytes& bytes, bool growth, uint64_t cursor = 1) {
        OpenDataFile(bytes, true, growth);
        // The page starts at the cursor, so the value's first byte is the first byte of the page
        // buffer.
        editState.cursorPos = editState.pageTop = cursor;
    }
    // Row 1 as `slot`, its value decoded from the page as the panel shows it, then edited with `keys`.
    void Edit(const PanelSlot& slot, const std::string& keys) {
        // The slot must be in place and the page read before the values are computed, since the
        // field starts from the decoded text. The keys are queued last but before the call, which
        // consumes them.
        panelSlots[0] = slot;
        ReadPageBuffer();
        ComputePanelValues();
        HeadlessKeys(keys);
        EditPanelRow(1);
    }
    Bytes File() const { return ReadBytes(Path("data.bin")); }
};

struct RowCase {
    PanelSlot slot;
    std::string keys;
    const char* written;  // the file's first bytes afterwards; the rest stays 0x41
};

TEST_F(PanelRowEditingTest, EnterWritesTheEncodingAtTheCursor) {
    // Clearing leaves "0", which the first digit replaces. A digit that would pass the limit is
    // dropped and the rest stays: 268435456 is above the 28-bit maximum, so 26843545 is stored, in
    // groups of seven bits 12, 102, 51, 25, giving 8C E6 B3 19. U+1F600 less 0x10000 is 0xF600,
    // whose upper ten bits give D83D and lower ten DE00. The 0x41 closing each expectation shows
    // that nothing after the encoding was touched.
    const RowCase cases[] = {
        {Slot("I", 1, "H", true, false), kClear + "-80\r", "80 41"},
        {Slot("I", 1, "H", true, false), kClear + "80\r", "08 41"},  // 0x80 is above 127
        {Slot("I", 2, "D", false, true), kClear + "4660\r", "12 34 41"},
        {Slot("I", 2, "D", false, false), kClear + "4660\r", "34 12 41"},
        {Slot("I", 4, "O", false, false), kClear + "777\r", "FF 01 00 00 41"},
        {Slot("I", 4, "D", true, true), kClear + "-2\r", "FF FF FF FE 41"},
        {Slot("I", 8, "H", false, false), kClear + "FFFFFFFFFFFFFFFF\r", "FF FF FF FF FF FF FF FF 41"},
        {Slot("I", 8, "H", true, false), kClear + "-1\r", "FF FF FF FF FF FF FF FF 41"},
        {Slot("I", 8, "D", true, true), kClear + "-9223372036854775808\r", "80 00 00 00 00 00 00 00 41"},
        {Slot("F", 8, "D", true, false), "n\r", "FF FF FF FF FF FF FF 7F 41"},
        {Slot("F", 8, "D", true, false), "i\r", "00 00 00 00 00 00 F0 7F 41"},
        {Slot("F", 8, "D", true, true), kClear + "1\r", "3F F0 00 00 00 00 00 00 41"},
        {Slot("F", 4, "D", true, false), kClear + "1\r", "00 00 80 3F 41"},
        {Slot("F", 4, "D", true, false), "n\r", "FF FF FF 7F 41"},
        {Slot("F", 4, "D", true, false), "-n\r", "FF FF FF FF 41"},
        {Slot("U", 1, "H", false, false), kClear + "20AC\r", "E2 82 AC 41"},
        {Slot("U", 1, "H", false, false), kClear + "7F\r", "7F 41"},
        {Slot("U", 1, "H", false, false), kClear + "80\r", "C2 80 41"},
        {Slot("U", 2, "H", false, false), kClear + "1F600\r", "3D D8 00 DE 41"},
        {Slot("U", 2, "H", false, true), kClear + "1F600\r", "D8 3D DE 00 41"},
        {Slot("U", 4, "H", false, true), kClear + "10FFFF\r", "00 10 FF FF 41"},
        {Slot("U", 4, "H", false, false), kClear + "110000\r", "00 10 01 00 41"},  // the last 0 is refused
        {Slot("D", 4, "D", false, true), kClear + "0\r", "00 41"},
        {Slot("D", 4, "D", false, true), kClear + "128\r", "81 00 41"},
        {Slot("D", 4, "D", false, true), kClear + "268435455\r", "FF FF FF 7F 41"},
        {Slot("D", 4, "D", false, true), kClear + "268435456\r", "8C E6 B3 19 41"},  // its last digit refused
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(std::string(c.slot.kind.Get()) + std::to_string(c.slot.size) + " " + c.written);
        Open(Bytes(16, 0x41), false);
        Edit(c.slot, c.keys);
        // An empty queue proves that the field took the keys up to and including Enter.
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
        Bytes expected;
        // Steps over a pair and its blank; the last pair has no blank, so a step of 2 lands on the
        // terminator and ends the loop.
        for (const char* h = c.written; *h; h += h[2] ? 3 : 2)
            expected.push_back(static_cast<uint8_t>(std::stoi(std::string(h, 2), nullptr, 16)));
        expected.resize(16, 0x41);
        // One byte more is requested from the file than it should hold, so growth fails the
        // comparison.
        EXPECT_EQ(Hex(File(), 17), Hex(expected, 16));
    }
}

TEST_F(PanelRowEditingTest, EnterWithoutChangeKeepsEveryValue) {
    // Little-endian 0x8000000000000000 and a guard byte. The slots read it as -2^63, as 2^63, as 0
    // in the low four bytes and as the double -0, whose sign must survive the trip through text.
    const Bytes minimum = {0, 0, 0, 0, 0, 0, 0, 0x80, 0x41};
    const PanelSlot slots[] = {
        Slot("I", 8, "B", true, false),  // the 65-character signed minimum in binary
        Slot("I", 8, "O", true, false), Slot("I", 8, "D", false, false), Slot("I", 4, "B", true, false),
        Slot("F", 8, "D", true, false),
    };
    for (const PanelSlot& slot : slots) {
        SCOPED_TRACE(std::string(slot.radix.Get()) + std::to_string(slot.size));
        Open(minimum, false);
        Edit(slot, "\r");
        EXPECT_EQ(File(), minimum);
    }
    // A NaN's text names no payload: it is written back as the field's own bit pattern.
    Open({0, 0, 0, 0, 0, 0, 0xF8, 0xFF}, false);
    Edit(Slot("F", 8, "D", true, false), "\r");
    EXPECT_EQ(File(), Bytes(8, 0xFF));
}

TEST_F(PanelRowEditingTest, EscAndRowsThatOpenNoField) {
    // ESC writes nothing, also with the cursor beyond the end of a growable file.
    Open(Bytes(4, 0x41), true, 10);
    // The bytes at position 10 decode as zero, so no clearing is needed before the 5.
    Edit(Slot("I", 2, "D", false, false), "5\x1b");
    EXPECT_EQ(File(), Bytes(4, 0x41));
    EXPECT_EQ(HeadlessPendingSteps(), 0u);
    // Enter there lengthens the file.
    Edit(Slot("I", 2, "D", false, false), "5\r");
    // Two bytes at one-based positions 10 and 11 make the size 11, and the low byte sits at index
    // 9.
    EXPECT_EQ(File().size(), 11u);
    EXPECT_EQ(File()[9], 5);
    EXPECT_EQ(editState.fileSize, 11u);

    // A 4-byte value must end at the editable end at the latest.
    Open(Bytes(10, 0x41), false, 7);
    // Positions 7 to 10 just hold four bytes; from 8 the value would need position 11, so no field
    // opens.
    Edit(Slot("I", 4, "D", false, false), kClear + "1\r");
    EXPECT_EQ(Hex(File(), 10), "41 41 41 41 41 41 01 00 00 00");
    Open(Bytes(10, 0x41), false, 8);
    Edit(Slot("I", 4, "D", false, false), "1\r");
    // Both keys, the digit and Enter, are still queued; the reset drops them so the next edit does
    // not read them.
    EXPECT_EQ(HeadlessPendingSteps(), 2u) << "no field was opened";
    HeadlessReset();

    // Types without a field, and rows not in use.
    Open(Bytes(10, 0x41), false);
    for (const PanelSlot& slot : {Slot("I", 3, "D", false, false), Slot("F", 6, "D", true, false),
                                  Slot("U", 8, "H", false, false), Slot("X", 4, "D", false, false)}) {
        Edit(slot, "1\r");
        EXPECT_EQ(HeadlessPendingSteps(), 2u);
        HeadlessReset();
    }
    panelSlotCount = 3;
    HeadlessKeys("1\r");
    // Rows count from 1, so row 4 is the first one above a count of 3.
    EditPanelRow(4);
    EXPECT_EQ(HeadlessPendingSteps(), 2u);
    EXPECT_EQ(File(), Bytes(10, 0x41));
}

TEST_F(PanelRowEditingTest, FailuresAreReportedAndWriteNothing) {
    const std::string kMessage = "The value does not fit within the file!";
    // A UTF-8 character longer than the slot does not pass the end of a file that cannot grow.
    Open(Bytes(4, 0x41), false, 3);
    // The slot's size of 1 fits at position 3, so the field opens, but E2 82 AC would need
    // positions 3 to 5 of a 4-byte file. The check therefore comes after Enter, and the trailing
    // blank answers the message.
    Edit(Slot("U", 1, "H", false, false), kClear + "20AC\r ");
    EXPECT_EQ(File(), Bytes(4, 0x41));
    EXPECT_EQ(HeadlessPendingSteps(), 0u) << "the message box took the last key";
    // Text of n characters starts 4 * n pixels left of x = 320: 39 characters start at 164.
    EXPECT_EQ(ScreenText(320 - 4 * static_cast<int>(kMessage.size()), 112, static_cast<int>(kMessage.size()),
                         0xFFC8C8C8, 0xFF404040),
              kMessage);
    Edit(Slot("U", 1, "H", false, false), kClear + "7E\r");
    EXPECT_EQ(Hex(File(), 4), "41 41 7E 41") << "one that fits is written";

    Open(Bytes(4, 0x41), false);
    // Set after the file is open, so that the edit's own write is the one to fail.
    InjectWriteFailure(0);
    Edit(Slot("I", 2, "D", false, false), kClear + "9\r ");
    EXPECT_EQ(File(), Bytes(4, 0x41));
    EXPECT_EQ(HeadlessPendingSteps(), 0u);
    EXPECT_EQ(ScreenText(320 - 4 * 28, 112, 28, 0xFFC8C8C8, 0xFF404040), "Could not write to the file!");
}

TEST_F(PanelRowEditingTest, AClickOnARowEditsIt) {
    Open(Bytes(16, 0x41), false);
    panelSlots[1] = Slot("I", 2, "H", false, true);
    HeadlessKeys(kClear + "BEEF\r");
    // panelSlots[1] is row 2, and y = 272 + 40 + 3 = 315 falls within it. The edit runs inside the
    // call, so its keys have to be queued beforehand.
    EXPECT_EQ(HandleActiveStatusPanel(100, 272 + 20 * 2 + 3, 1), 255);
    EXPECT_EQ(Hex(File(), 3), "BE EF 41");
}

}  // namespace
