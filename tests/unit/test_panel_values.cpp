/*
 * Checks how raw bytes become the panel's right-aligned texts, in two stages. A table of cases
 * goes straight through DecodePanelValue, which needs only a slot and a byte array. The fixture
 * tests then call ComputePanelValues, which picks the bytes out of the global page buffer by
 * cursor and page top and fills one value per slot in use. Those tests set the globals first and
 * restore them afterwards, as the results depend on nothing else.
 */
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "tests/support/test_env.h"
#include "views/panel_values.h"
#include "views/page_buffer.h"
#include "views/view_registry.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stands first in a display whose text was cut on the left: a 20-digit number shows this mark and
// its last 19 digits.
const std::string kMark = "\x11";
// The two-character text expected for infinity; a minus sign goes in front of it for the negative
// one.
const std::string kInf = "\xEC\xED";

// Radix comes before size here. Without the last two arguments the slot is little-endian and
// unsigned.
PanelSlot Slot(const char* kind, const char* radix, uint8_t size, bool bigEndian = false, bool isSigned = false) {
    PanelSlot slot{};
    slot.name.Set("test");
    slot.kind.Set(kind);
    slot.radix.Set(radix);
    slot.size = size;
    slot.bigEndian = bigEndian ? kOn : kOff;
    slot.isSigned = isSigned ? kOn : kOff;
    return slot;
}

PanelSlot Unsigned(const char* radix, uint8_t size, bool bigEndian = false) { return Slot("I", radix, size, bigEndian); }
PanelSlot Signed(const char* radix, uint8_t size, bool bigEndian = false) { return Slot("I", radix, size, bigEndian, true); }

// Little-endian bytes of a value, as a file holds them.
Bytes LittleEndian(uint64_t v, int n) {
    Bytes b;
    // The cast keeps the low byte of each shift, so 0x1234 with n = 2 gives 34 12. `n` must not
    // exceed 8, as a shift by 64 bits is undefined.
    for (int i = 0; i < n; i++) b.push_back(static_cast<uint8_t>(v >> 8 * i));
    return b;
}
// Copies the bit pattern without rounding: 1.0 becomes six zero bytes, then F0 3F.
Bytes DoubleBytes(double v) { return LittleEndian(std::bit_cast<uint64_t>(v), 8); }

std::string Padded(const std::string& text, size_t width) {
    // Testing the width first keeps the unsigned subtraction from wrapping. A text longer than the
    // width is returned whole, as with the 65 characters of the signed binary minimum in a 64-wide
    // field.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string Zeros(int n) { return std::string(n, '0'); }

// One call of the decoder and its outcome. `bytes` may be shorter than the source array, the
// remainder being zero.
struct DecodeCase {
    const char* what;
    Bytes bytes;
    PanelSlot slot;
    std::string display;  // before the blanks that right-align it
    // The uncut text before padding to 64; it carries neither the mark nor the "U+" of the
    // display.
    std::string full;
    // 255 also for rows that keep their old texts; 0 only where a Unicode sequence is rejected.
    uint8_t valid;
};

// The slot's texts before the call: rows that decode nothing must keep them.
const std::string kOld = "old";

// Must stay below kMark, kInf and kOld, which it copies during static initialization in order of
// definition. Integers lose leading digits to the mark, while doubles lose trailing ones:
// -1.234567890123456e-300 has 23 characters, so three mantissa digits go and the exponent stays,
// making 20. E2 82 AC gives 0x2000 + 0x80 + 0x2C = 0x20AC. In delta-times a clear bit 7 ends the
// value, so 7F FF is 127, and 81 80 80 00 is 1 << 21, or 200000 in hex.
const std::vector<DecodeCase> kDecodeCases = {
    // Integers: byte order, sign, radix, and the mark at 20 characters and more.
    {"u8 D max", Bytes(8, 0xFF), Unsigned("D", 8), kMark + "8446744073709551615", "18446744073709551615", 255},
    {"u8 D 19 digits", {0x00, 0x00, 0x64, 0xA7, 0xB3, 0xB6, 0xE0, 0x0D}, Unsigned("D", 8), "1000000000000000000",
     "1000000000000000000", 255},
    {"s8 D min", {0, 0, 0, 0, 0, 0, 0, 0x80}, Signed("D", 8), kMark + "9223372036854775808", "-9223372036854775808", 255},
    {"s8 B min kept whole", {0, 0, 0, 0, 0, 0, 0, 0x80}, Signed("B", 8), kMark + "1" + Zeros(18), "-1" + Zeros(63), 255},
    {"s8 H min", {0, 0, 0, 0, 0, 0, 0, 0x80}, Signed("H", 8), "-8000000000000000", "-8000000000000000", 255},
    {"s8 B -1", Bytes(8, 0xFF), Signed("B", 8), "-1", "-1", 255},
    {"u8 B max", Bytes(8, 0xFF), Unsigned("B", 8), kMark + std::string(19, '1'), std::string(64, '1'), 255},
    {"u8 O max", Bytes(8, 0xFF), Unsigned("O", 8), kMark + std::string(19, '7'), "1" + std::string(21, '7'), 255},
    {"s1 D min", {0x80}, Signed("D", 1), "-128", "-128", 255},
    {"s1 H min", {0x80}, Signed("H", 1), "-80", "-80", 255},
    {"s1 B min", {0x80}, Signed("B", 1), "-10000000", "-10000000", 255},
    {"s1 O min", {0x80}, Signed("O", 1), "-200", "-200", 255},
    {"s1 D max", {0x7F}, Signed("D", 1), "127", "127", 255},
    {"u1 B", {0x80}, Unsigned("B", 1), "10000000", "10000000", 255},
    {"s4 B -1", {0xFF, 0xFF, 0xFF, 0xFF}, Signed("B", 4), "-1", "-1", 255},
    {"u4 B 2^19", {0x00, 0x00, 0x08, 0x00}, Unsigned("B", 4), kMark + Zeros(19), "1" + Zeros(19), 255},
    {"u4 B 2^19-1", {0xFF, 0xFF, 0x07, 0x00}, Unsigned("B", 4), std::string(19, '1'), std::string(19, '1'), 255},
    {"u4 H zero", {0, 0, 0, 0}, Unsigned("H", 4), "0", "0", 255},
    {"u2 H big-endian", {0x12, 0x34}, Unsigned("H", 2, true), "1234", "1234", 255},
    {"u2 H little-endian", {0x12, 0x34}, Unsigned("H", 2), "3412", "3412", 255},
    {"s2 D big-endian", {0xFF, 0xFE}, Signed("D", 2, true), "-2", "-2", 255},
    {"s4 H big-endian", {0xFF, 0xFF, 0xFF, 0x00}, Signed("H", 4, true), "-100", "-100", 255},
    {"u8 D big-endian", {0, 0, 0, 0, 0, 0, 1, 0}, Unsigned("D", 8, true), "256", "256", 255},
    {"u3 keeps", {1, 2, 3}, Unsigned("D", 3), kOld, kOld, 255},
    {"radix Z keeps", {1}, Unsigned("Z", 1), kOld, kOld, 255},

    // Floating point: "%.7g" and "%.16g", special values, the shortened double display.
    {"single 1", {0x00, 0x00, 0x80, 0x3F}, Slot("F", "D", 4), "1", "1", 255},
    {"single 1 big-endian", {0x3F, 0x80, 0x00, 0x00}, Slot("F", "D", 4, true), "1", "1", 255},
    {"single 0.1", {0xCD, 0xCC, 0xCC, 0x3D}, Slot("F", "D", 4), "0.1", "0.1", 255},
    {"single -0", {0x00, 0x00, 0x00, 0x80}, Slot("F", "D", 4), "-0", "-0", 255},
    {"single max", {0xFF, 0xFF, 0x7F, 0x7F}, Slot("F", "D", 4), "3.402823e+38", "3.402823e+38", 255},
    {"single inf", {0x00, 0x00, 0x80, 0x7F}, Slot("F", "D", 4), kInf, kInf, 255},
    {"single -inf", {0x00, 0x00, 0x80, 0xFF}, Slot("F", "D", 4), "-" + kInf, "-" + kInf, 255},
    {"single nan", {0x00, 0x00, 0xC0, 0x7F}, Slot("F", "D", 4), "NaN", "NaN", 255},
    {"double -nan", {0, 0, 0, 0, 0, 0, 0xF8, 0xFF}, Slot("F", "D", 8), "-NaN", "-NaN", 255},
    {"double 1 big-endian", {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, Slot("F", "D", 8, true), "1", "1", 255},
    {"double 1e20", DoubleBytes(1e20), Slot("F", "D", 8), "1e+20", "1e+20", 255},
    {"double exponent kept", DoubleBytes(-1.234567890123456e-300), Slot("F", "D", 8), "-1.234567890123e-300",
     "-1.234567890123456e-300", 255},
    {"double first 20", DoubleBytes(0.0001234567890123456), Slot("F", "D", 8), "0.000123456789012345",
     "0.0001234567890123456", 255},
    {"double 20 unmarked", DoubleBytes(-0.01234567890123457), Slot("F", "D", 8), "-0.01234567890123457",
     "-0.01234567890123457", 255},
    {"6-byte real keeps", {0x81, 0, 0, 0, 0, 0}, Slot("F", "D", 6), kOld, kOld, 255},
    {"float radix H keeps", {0x00, 0x00, 0x80, 0x3F}, Slot("F", "H", 4), kOld, kOld, 255},

    // Delta-times: one to four bytes, the fourth ending the value whatever its bit 7.
    {"dtime 81 00", {0x81, 0x00}, Slot("D", "D", 4, true), "128", "128", 255},
    {"dtime 7F", {0x7F, 0xFF}, Slot("D", "D", 4, true), "127", "127", 255},
    {"dtime 00", {0x00}, Slot("D", "D", 4, true), "0", "0", 255},
    {"dtime four bytes", {0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, Slot("D", "D", 4, true), "268435455", "268435455", 255},
    {"dtime H", {0x81, 0x80, 0x80, 0x00}, Slot("D", "H", 4, true), "200000", "200000", 255},
    {"dtime B marked", {0xFF, 0xFF, 0xFF, 0xFF}, Slot("D", "B", 4, true), kMark + std::string(19, '1'),
     std::string(28, '1'), 255},

    // UTF-8: only the lead and continuation forms are checked.
    {"utf-8 euro", {0xE2, 0x82, 0xAC}, Slot("U", "H", 1), "U+20AC", "20AC", 255},
    {"utf-8 euro D", {0xE2, 0x82, 0xAC}, Slot("U", "D", 1), "8364", "8364", 255},
    {"utf-8 euro O", {0xE2, 0x82, 0xAC}, Slot("U", "O", 1), "20254", "20254", 255},
    {"utf-8 ascii", {0x41, 0x80}, Slot("U", "H", 1), "U+41", "41", 255},
    {"utf-8 two bytes", {0xC3, 0xA9}, Slot("U", "H", 1), "U+E9", "E9", 255},
    {"utf-8 overlong 2", {0xC0, 0x80}, Slot("U", "H", 1), "U+0", "0", 255},
    {"utf-8 overlong 3", {0xE0, 0x80, 0xAF}, Slot("U", "H", 1), "U+2F", "2F", 255},
    {"utf-8 surrogate", {0xED, 0xA0, 0x80}, Slot("U", "H", 1), "U+D800", "D800", 255},
    {"utf-8 above 10FFFF", {0xF4, 0x90, 0x80, 0x80}, Slot("U", "H", 1), "U+110000", "110000", 255},
    {"utf-8 four-byte max", {0xF7, 0xBF, 0xBF, 0xBF}, Slot("U", "H", 1), "U+1FFFFF", "1FFFFF", 255},
    {"utf-8 B marked", {0xF2, 0x80, 0x80, 0x80}, Slot("U", "B", 1), kMark + Zeros(19), "1" + Zeros(19), 255},
    {"utf-8 lone continuation", {0x80}, Slot("U", "H", 1), "Invalid", "0", 0},
    {"utf-8 bad continuation", {0xC3, 0x28}, Slot("U", "H", 1), "Invalid", "0", 0},
    {"utf-8 cut by zero", {0xE2, 0x82, 0x00}, Slot("U", "H", 1), "Invalid", "0", 0},
    {"utf-8 lead F8", {0xF8, 0x80, 0x80, 0x80, 0x80}, Slot("U", "H", 1), "Invalid", "0", 0},
    {"utf-8 lead FF", {0xFF}, Slot("U", "H", 1), "Invalid", "0", 0},

    // UTF-16: pairs, lone surrogates.
    {"utf-16 pair", {0x3D, 0xD8, 0x00, 0xDE}, Slot("U", "H", 2), "U+1F600", "1F600", 255},
    {"utf-16be pair", {0xD8, 0x3D, 0xDE, 0x00}, Slot("U", "H", 2, true), "U+1F600", "1F600", 255},
    {"utf-16 BMP", {0xAC, 0x20}, Slot("U", "H", 2), "U+20AC", "20AC", 255},
    {"utf-16 FFFF", {0xFF, 0xFF}, Slot("U", "H", 2), "U+FFFF", "FFFF", 255},
    {"utf-16 lone low", {0x00, 0xDC}, Slot("U", "H", 2), "Invalid", "0", 0},
    {"utf-16 low then low", {0x00, 0xDC, 0x00, 0xDC}, Slot("U", "H", 2), "Invalid", "0", 0},
    {"utf-16 high then A", {0x3D, 0xD8, 0x41, 0x00}, Slot("U", "H", 2), "Invalid", "0", 0},
    {"utf-16 high then high", {0x3D, 0xD8, 0x3D, 0xD8}, Slot("U", "H", 2), "Invalid", "0", 0},
    {"utf-16 high at the end", {0xFF, 0xDB}, Slot("U", "H", 2), "Invalid", "0", 0},

    // UTF-32: the limit 0x10FFFF, surrogates accepted.
    {"utf-32 max", {0xFF, 0xFF, 0x10, 0x00}, Slot("U", "H", 4), "U+10FFFF", "10FFFF", 255},
    {"utf-32be max", {0x00, 0x10, 0xFF, 0xFF}, Slot("U", "H", 4, true), "U+10FFFF", "10FFFF", 255},
    {"utf-32 above max", {0x00, 0x00, 0x11, 0x00}, Slot("U", "H", 4), "Invalid", "0", 0},
    {"utf-32 all ones", {0xFF, 0xFF, 0xFF, 0xFF}, Slot("U", "H", 4), "Invalid", "0", 0},
    {"utf-32 surrogate", {0x00, 0xD8, 0x00, 0x00}, Slot("U", "H", 4), "U+D800", "D800", 255},
    {"utf-32 B 2^19-1", {0xFF, 0xFF, 0x07, 0x00}, Slot("U", "B", 4), std::string(19, '1'), std::string(19, '1'), 255},
    {"utf-32 B 2^19", {0x00, 0x00, 0x08, 0x00}, Slot("U", "B", 4), kMark + Zeros(19), "1" + Zeros(19), 255},

    // What has no decoding keeps its texts.
    {"unicode size 3 keeps", {0x41}, Slot("U", "H", 3), kOld, kOld, 255},
    {"unicode radix Z keeps", {0x41}, Slot("U", "Z", 1), kOld, kOld, 255},
    {"unknown kind keeps", {0x41}, Slot("X", "D", 1), kOld, kOld, 255},
};

TEST(PanelValuesTest, DecodesEveryKindToWholeTexts) {
    for (const DecodeCase& c : kDecodeCases) {
        SCOPED_TRACE(c.what);
        // The zeros matter to short cases: FF DB alone is a high surrogate followed by 0000, which
        // is no low surrogate, hence invalid.
        uint8_t bytes[kPanelSourceBytes] = {};
        // Copies without a bounds check, so no case may list more than kPanelSourceBytes bytes.
        std::copy(c.bytes.begin(), c.bytes.end(), bytes);
        PanelValue value;
        // Both texts start at full width with a known content. A row that decodes nothing must
        // leave them exactly so, and a decoded row must replace them entirely.
        value.display.Set(Padded(kOld, 20));
        value.full.Set(Padded(kOld, 64));
        // Starts at 0, so an expected 255 can only come from the call.
        value.valid = 0;
        DecodePanelValue(c.slot, bytes, value);
        // 13 blanks and the 7 letters of "Invalid" fill the same 20 columns as the other displays.
        const std::string display =
            c.display == "Invalid" ? std::string(13, ' ') + "Invalid" : Padded(c.display, 20);
        EXPECT_EQ(value.display.Get(), display);
        EXPECT_EQ(value.full.Get(), Padded(c.full, 64));
        EXPECT_EQ(value.valid, c.valid);
    }
}

class ComputePanelValuesTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        // Brings back the default slots and their count, which the first test relies on and others
        // overwrite.
        SetDefaultSettings();
        editState = EditState{};
        // Clears texts left by an earlier test, which a slot that is skipped would otherwise still
        // show.
        std::fill(std::begin(panelValues), std::end(panelValues), PanelValue{});
    }
    void TearDown() override {
        // Runs for every test, including those that open no file.
        FileClose(inputFile);
        // Several tests fill the buffer with 0xAA, while the slot count test expects zeros behind
        // the one byte it sets.
        std::fill(std::begin(pageBuffer), std::end(pageBuffer), 0);
        SetDefaultSettings();
        ProgramDirTest::TearDown();
    }
    // Slots are numbered from 1 here, as the panel's rows are, but stored from index 0.
    std::string Display(int slot) const { return panelValues[slot - 1].display.Get(); }
};

TEST_F(ComputePanelValuesTest, DefaultSlotsDecodeFromTheCursorInsideThePage) {
    editState.pageTop = 101;
    editState.cursorPos = 105;
    const Bytes at = {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    std::fill(std::begin(pageBuffer), std::end(pageBuffer), 0xAA);
    // Cursor 105 on a page starting at 101 is buffer offset 4. The 0xAA around the eight bytes
    // would show up in the results if the offset were wrong.
    std::copy(at.begin(), at.end(), pageBuffer + 4);
    ComputePanelValues();
    // The same bytes FE FF FF... seen through the eight default slots: 254 in one byte, 65534 or
    // -2 in two, and 4294967294 or -2 in four, depending on the sign setting.
    const char* expected[] = {"254", "FE", "11111110", "65534", "-2", "4294967294", "-2", "18446744073709551614"};
    // The eighth value has 20 digits, so its display is marked and cut; it is checked separately,
    // with the full text holding all digits.
    for (int slot = 1; slot <= 7; slot++) EXPECT_EQ(Display(slot), Padded(expected[slot - 1], 20)) << slot;
    EXPECT_EQ(Display(8), kMark + "8446744073709551614");
    EXPECT_EQ(panelValues[7].full.Get(), Padded(expected[7], 64));
}

TEST_F(ComputePanelValuesTest, BytesPastTheEndOfTheFileCountAsZero) {
    const std::string path = Path("three.bin");
    WriteBytes(path, {0x11, 0x22, 0x33});
    ASSERT_EQ(FileOpen(inputFile, path, FileMode::ReadWrite), 0);
    std::fill(std::begin(pageBuffer), std::end(pageBuffer), 0xAA);  // a stale earlier page
    editState.pageTop = 1;
    editState.cursorPos = 3;
    panelSlots[0] = Unsigned("H", 4);
    panelSlotCount = 1;
    // Reading the page has to replace the stale bytes as well. Only 0x33 lies at the cursor, so
    // the little-endian value is 0x00000033; leftovers would give AAAAAA33.
    ReadPageBuffer();
    ComputePanelValues();
    EXPECT_EQ(Display(1), Padded("33", 20));
}

TEST_F(ComputePanelValuesTest, BytesOutsideThePageBufferCountAsZero) {
    std::fill(std::begin(pageBuffer), std::end(pageBuffer), 0xAA);
    panelSlots[0] = Unsigned("H", 4);
    panelSlots[1] = Unsigned("H", 8);
    panelSlotCount = 2;
    editState.pageTop = 1;
    // With the page top at 1 this is offset kPageBufferBytes - 2. Two bytes of AA come from the
    // buffer and the upper two are zero, giving 0000AAAA.
    editState.cursorPos = kPageBufferBytes - 1;  // the last two buffer bytes, then beyond it
    ComputePanelValues();
    EXPECT_EQ(Display(1), Padded("AAAA", 20));
    editState.pageTop = 10;
    // Positions 8 and 9 lie before the page and supply the two low bytes as zero; positions 10 to
    // 15 supply six AA.
    editState.cursorPos = 8;  // two bytes before the page
    ComputePanelValues();
    EXPECT_EQ(Display(2), Padded("AAAAAAAAAAAA0000", 20));
    // Eight bytes from here run past the largest 64-bit position and wrap to 0 through 5. These
    // are still below the page top of 10, so no buffer byte may be picked up.
    editState.cursorPos = UINT64_MAX - 1;
    ComputePanelValues();
    EXPECT_EQ(Display(2), Padded("0", 20));
}

TEST_F(ComputePanelValuesTest, SlotsAboveTheCountAreNotTouched) {
    // Slot 3 is the first above the count of 2; its text and its 0 flag must both outlive the
    // call.
    panelValues[2].display.Set("untouched");
    panelValues[2].valid = 0;
    pageBuffer[0] = 7;
    editState.pageTop = editState.cursorPos = 1;
    panelSlotCount = 2;
    ComputePanelValues();
    EXPECT_EQ(Display(1), Padded("7", 20));
    EXPECT_EQ(Display(3), "untouched");
    EXPECT_EQ(panelValues[2].valid, 0);
    // The loop has to stop at the eighth record whatever the count says, yet still reach it: slot
    // 8 reads 07 and seven zero bytes as 7.
    panelSlotCount = 200;  // only a hand-edited file could say so; eight records exist
    ComputePanelValues();
    EXPECT_EQ(Display(8), Padded("7", 20));
}

}  // namespace
