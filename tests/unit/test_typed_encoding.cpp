/*
 * Checks how a typed value and a type name become the bytes to store, and how a data panel slot is
 * turned into such a type name. The encoder's output is compared as hexadecimal text, so a failure
 * shows the bytes in storage order. An empty result means the type cannot be encoded, which
 * differs from an unreadable number: that gives zero bytes of the full width. The name test
 * changes the global panel settings and sets the defaults again at its end.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <string>

#include "shell/settings.h"
#include "views/typed_encoding.h"

namespace {

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // As unsigned char, a byte from 80 up stays positive; a signed one would index before the
    // start of digits.
    for (unsigned char b : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string DoubleBytes(double v) {
    std::string out;
    uint64_t bits = std::bit_cast<uint64_t>(v);
    // Takes the lowest byte first by shifting, so the expected text is little-endian on any host.
    for (int i = 0; i < 8; i++) out += static_cast<char>(bits >> 8 * i);
    return Hex(out);
}

struct EncodeCase {
    const char* value;
    const char* type;
    std::string bytes;
};

TEST(TypedEncoding, ValuesBecomeTheBytesOfTheirType) {
    // Integers keep only the low bytes that fit: 300 is 0x12C and leaves 2C. Reading stops at the
    // first character that does not belong, so 1e+20 gives 1 as a dword. A dtime holds seven bits
    // per byte, highest group first, with the top bit set on all but the last: 128 is 1 * 128 + 0,
    // hence 81 00. It takes at most 28 bits, so -1 becomes FF FF FF 7F. Type names match in either
    // case, but a leading space makes them unknown.
    const EncodeCase cases[] = {
        {"300", "byte", "2C"},
        {"-1", "ubyte", "FF"},
        {"-1", "ubbyte", "FF"},
        {"4660", "word", "34 12"},
        {"4660", "bword", "12 34"},
        {"4660", "UBWord", "12 34"},
        {"&HFF", "dword", "FF 00 00 00"},
        {"-1", "udword", "FF FF FF FF"},
        {"4294967296", "dword", "00 00 00 00"},
        {"1", "bqword", "00 00 00 00 00 00 00 01"},
        {"-2", "qword", "FE FF FF FF FF FF FF FF"},
        {"99999999999999999999999", "qword", "FF FF FF FF FF FF FF FF"},  // saturates at 2^64 - 1
        {"3.7", "word", "03 00"},
        {"-2.5", "dword", "FE FF FF FF"},
        {"1e+20", "dword", "01 00 00 00"},
        {"", "dword", "00 00 00 00"},
        {"   12", "byte", "0C"},
        // After a prefix the 64-bit reading takes a sign; the 32-bit one reads nothing.
        {"&H-1", "dword", "FF FF FF FF"},
        {"&H-1", "word", "00 00"},
        {"&B-1", "byte", "00"},
        {"&B101", "byte", "05"},
        {"&o17", "word", "0F 00"},
        {"&17", "dword", "0F 00 00 00"},
        // The 32-bit hexadecimal reading wraps modulo 2^32 instead of saturating.
        {"&H123456789", "word", "89 67"},
        {"1", "single", "00 00 80 3F"},
        {"1", "bsingle", "3F 80 00 00"},
        {"1", "bdouble", "3F F0 00 00 00 00 00 00"},
        {"0", "dtime", "00"},
        {"128", "dtime", "81 00"},
        {"16383", "dtime", "FF 7F"},
        {"16384", "dtime", "81 80 00"},
        {"268435455", "dtime", "FF FF FF 7F"},
        {"-1", "dtime", "FF FF FF 7F"},
        {"5", "utf-8", ""},
        {"5", "real", ""},
        {"5", "utf-32be", ""},
        {"5", " byte", ""},
        {"5", "unknown", ""},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.value) + " as " + c.type);
        EXPECT_EQ(Hex(EncodeTypedValue(c.value, c.type)), c.bytes);
    }
}

TEST(TypedEncoding, FloatingReadings) {
    // The exponent may be written with d as well as e.
    EXPECT_EQ(Hex(EncodeTypedValue("2.5d3", "double")), DoubleBytes(2500));
    EXPECT_EQ(Hex(EncodeTypedValue("-1.5E-2", "double")), DoubleBytes(-0.015));
    EXPECT_EQ(Hex(EncodeTypedValue("&HFF", "double")), DoubleBytes(255));
    // No 0x prefix is known here: the reading stops at x and leaves 0, whereas &H is understood.
    EXPECT_EQ(Hex(EncodeTypedValue("0x10", "double")), DoubleBytes(0));
    EXPECT_EQ(Hex(EncodeTypedValue("inf", "double")), "00 00 00 00 00 00 F0 7F");
    EXPECT_EQ(Hex(EncodeTypedValue("abc", "single")), "00 00 00 00");
    // Cutting off the extra bits would give CC as the first byte instead of CD.
    EXPECT_EQ(Hex(EncodeTypedValue("0.1", "single")), "CD CC CC 3D") << "rounded to the nearest single";
}

PanelSlot Slot(const char* kind, uint8_t size, bool big, bool isSigned) {
    PanelSlot s{};
    s.kind.Set(kind);
    s.radix.Set("D");
    s.size = size;
    // Flags are stored as 255 for on and 0 for off.
    s.bigEndian = big ? 255 : 0;
    s.isSigned = isSigned ? 255 : 0;
    return s;
}

TEST(TypedEncoding, PanelRowTypeNames) {
    SetDefaultSettings();
    const char* defaults[] = {"ubyte", "ubyte", "ubyte", "uword", "word", "udword", "dword", "uqword"};
    for (uint8_t row = 1; row <= 8; row++) EXPECT_EQ(GetPanelRowTypeName(row), defaults[row - 1]) << int(row);

    struct NameCase {
        PanelSlot slot;
        const char* name;
    };
    const NameCase cases[] = {
        {Slot("I", 2, true, true), "bword"},
        {Slot("I", 2, true, false), "ubword"},
        {Slot("I", 8, true, true), "bqword"},
        {Slot("I", 3, false, false), "unknown"},
        {Slot("I", 6, true, false), "unknown"},
        {Slot("F", 4, true, true), "bsingle"},
        {Slot("F", 8, false, true), "double"},
        {Slot("F", 6, true, true), "real"},
        {Slot("F", 2, false, true), "unknown"},
        {Slot("U", 1, true, false), "utf-8be"},
        {Slot("U", 2, true, false), "utf-16be"},
        {Slot("U", 4, false, false), "utf-32"},
        {Slot("U", 8, true, false), "unknown"},
        {Slot("D", 4, true, false), "dtime"},
        {Slot("D", 7, false, true), "dtime"},
        {Slot("X", 4, true, false), "unknown"},
    };
    for (const NameCase& c : cases) {
        // Rows count from 1 while the array counts from 0, so slot 0 is row 1.
        panelSlots[0] = c.slot;
        EXPECT_EQ(GetPanelRowTypeName(1), c.name) << c.name;
    }
    // Row 8 still has its slot contents, but the count alone decides that it does not exist.
    panelSlotCount = 7;
    EXPECT_EQ(GetPanelRowTypeName(8), "unknown");
    EXPECT_EQ(GetPanelRowTypeName(7), "dword");
    // The slots are global, so the altered slot 0 and the count of 7 would otherwise reach later
    // tests.
    SetDefaultSettings();
}

}  // namespace
