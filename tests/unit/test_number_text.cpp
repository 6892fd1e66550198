/*
 * Checks the conversion between numbers and text both ways: doubles, singles and integers to text,
 * and integer and floating texts back to values under a rule object. Tables of fixed cases pin
 * down the edges, while random loops compare with the C library or feed one direction into the
 * other. The seeds are constants, so a failing value comes up again in the next run. The
 * comparisons with the C library are skipped unless HasReferenceCLibrary reports glibc; the round
 * trip needs no reference.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>

#include "shell/number_text.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(NumberText, FormatsDoublesAsSixteenSignificantDigits) {
    struct Case { double value; const char* text; };
    // Sixteen digits decide the shapes: 0.1 + 0.2 is 0.30000000000000004 and rounds to 0.3, while
    // 1e16 would need 17 digits and turns to exponent form. Below 0.0001 the exponent form is used
    // as well. Zero and NaN keep their sign.
    const Case cases[] = {
        {3.5, "3.5"},
        {1.0 / 3, "0.3333333333333333"},
        {0.1 + 0.2, "0.3"},
        {1e20, "1e+20"},
        {1e16, "1e+16"},
        {9999999999999998.0, "9999999999999998"},
        {1e-5, "1e-05"},
        {0.0001, "0.0001"},
        {-0.0, "-0"},
        {0.0, "0"},
        {-1.5e-300, "-1.5e-300"},
        {5e-324, "4.940656458412465e-324"},
        {std::numeric_limits<double>::max(), "1.797693134862316e+308"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {kNaN, "nan"},
        {std::copysign(kNaN, -1.0), "-nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDouble(c.value), c.text) << c.text;
}

// glibc is the reference for the texts; other C libraries print some of them differently,
// which is why the program does not use them.
bool HasReferenceCLibrary() {
#ifdef __GLIBC__
    return true;
#else
    return false;
#endif
}

TEST(NumberText, DoubleTextsMatchTheCLibraryForRandomBitPatterns) {
    if (!HasReferenceCLibrary()) GTEST_SKIP() << "needs glibc as the reference";
    std::mt19937_64 random(12345);
    for (int n = 0; n < 200000; ++n) {
        uint64_t bits = random();
        double value;
        // Random bits rather than random values spread the test over the whole range of exponents.
        // Infinity and NaN are left to the fixed cases.
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) continue;
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.16g", value);
        ASSERT_EQ(FormatDouble(value), expected) << bits;
        float single = static_cast<float>(value);
        if (!std::isfinite(single)) continue;
        std::snprintf(expected, sizeof expected, "%.7g", static_cast<double>(single));
        ASSERT_EQ(FormatSingle(single), expected) << bits;
    }
}

TEST(NumberText, FormatsSinglesAndIntegers) {
    EXPECT_EQ(FormatSingle(0.1f), "0.1");
    EXPECT_EQ(FormatSingle(1.5f), "1.5");
    EXPECT_EQ(FormatSingle(16777216.0f), "1.677722e+07");
    EXPECT_EQ(FormatSingle(3.4028235e38f), "3.402823e+38");
    EXPECT_EQ(FormatSingle(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_EQ(FormatSingle(std::copysign(std::numeric_limits<float>::quiet_NaN(), -1.0f)), "-nan");
    // The smallest int64_t has no positive counterpart, so its digits cannot come from simply
    // negating it.
    EXPECT_EQ(FormatSigned(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
    EXPECT_EQ(FormatSigned(-7), "-7");
    EXPECT_EQ(FormatUnsigned(std::numeric_limits<uint64_t>::max()), "18446744073709551615");
    EXPECT_EQ(FormatUnsigned(0), "0");
}

TEST(NumberText, FormatsDigitsInEachRadix) {
    struct Case { uint64_t value; int radix; const char* text; };
    // Digits above 9 are capitals, 0 still gives one digit, and the top bit counts as value, not
    // sign. A radix of 7 gives an empty text.
    const Case cases[] = {
        {0, 2, "0"},     {0, 16, "0"},   {255, 2, "11111111"}, {255, 8, "377"}, {255, 10, "255"},
        {255, 16, "FF"}, {0xABCDEF, 16, "ABCDEF"},
        {std::numeric_limits<uint64_t>::max(), 16, "FFFFFFFFFFFFFFFF"},
        {uint64_t{1} << 63, 2, "1000000000000000000000000000000000000000000000000000000000000000"},
        {5, 7, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDigits(c.value, c.radix), c.text) << c.value << " radix " << c.radix;
}

TEST(NumberText, ReadsIntegerTextsByTheRule) {
    // Each further rule turns off one switch of the default, so its cases show what that switch
    // alone does.
    IntegerTextRule plain;
    IntegerTextRule noSignAfterPrefix;
    noSignAfterPrefix.signAfterPrefix = false;
    IntegerTextRule wrapping;
    wrapping.saturate = false;
    IntegerTextRule decimalOnly;
    decimalOnly.prefixes = false;
    struct Case { const char* text; const IntegerTextRule* rule; uint64_t bits; };
    // Reading stops at the first character that does not fit, and what was read until then counts.
    // A bare & means octal, so &17 is 15 and &8 is 0. When saturating, the magnitude stops at 2^64
    // - 1 before the sign applies, which makes -99999999999999999999 come out as 1; when wrapping,
    // 2^64 gives 0.
    const Case cases[] = {
        {"  42xyz", &plain, 42},
        {"+7", &plain, 7},
        {"-1", &plain, ~uint64_t{0}},
        {"-2.5", &plain, uint64_t{0} - 2},
        {"1e+20", &plain, 1},
        {"", &plain, 0},
        {"!12", &plain, 0},
        {"- 5", &plain, 0},
        {"&HFF", &plain, 255},
        {"&hff", &plain, 255},
        {"&B101", &plain, 5},
        {"&O17", &plain, 15},
        {"&17", &plain, 15},
        {"&8", &plain, 0},
        {"&H -1", &plain, ~uint64_t{0}},
        {"&H-1", &noSignAfterPrefix, 0},
        {"&B2", &plain, 0},
        {"0x10", &plain, 0},
        {"99999999999999999999", &plain, ~uint64_t{0}},
        {"-99999999999999999999", &plain, 1},
        {"18446744073709551616", &wrapping, 0},
        {"&H10000000000000001", &wrapping, 1},
        {"&HFF", &decimalOnly, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadIntegerText(c.text, *c.rule).Bits(), c.bits) << c.text;
}

TEST(NumberText, ClampsIntegerTextsToTheSignedRange) {
    EXPECT_EQ(ReadIntegerText("9223372036854775807").Clamped(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ReadIntegerText("9223372036854775808").Clamped(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(ReadIntegerText("-9223372036854775808").Clamped(), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(ReadIntegerText("-99999999999999999999").Clamped(), std::numeric_limits<int64_t>::min());
    IntegerTextRule wrapping;
    wrapping.saturate = false;
    // 2^64 + 1 wraps to 1, yet Clamped goes by the overflow and gives the maximum.
    EXPECT_EQ(ReadIntegerText("18446744073709551617", wrapping).Clamped(), std::numeric_limits<int64_t>::max())
        << "a wrapped reading still knows it overflowed";
    EXPECT_EQ(ReadIntegerText("-32768").Clamped(), -32768);
    EXPECT_EQ(ReadIntegerText("-0").Clamped(), 0);
}

TEST(NumberText, ReadsFloatTextsByTheRule) {
    FloatTextRule full;
    // With all three switches off, d starts no exponent, and & prefixes and inf read as 0.
    FloatTextRule plainDecimal{false, false, false};
    struct Case { const char* text; const FloatTextRule* rule; double value; };
    // The limits apply to the finished value, not to the exponent as written: 0.0000001e316 is
    // 1e309 and becomes infinite, 1000e-326 is 1e-323 and still fits. An exponent without digits
    // is dropped. Sixteen F digits fill 64 bits and read as signed, giving -1.
    const Case cases[] = {
        {"  -1.5e+3x", &full, -1500},
        {"2.5d3", &full, 2500},
        {"2.5D-1", &full, 0.25},
        {"2.5d3", &plainDecimal, 2.5},
        {".5", &full, 0.5},
        {"5.", &full, 5},
        {".", &full, 0},
        {"-", &full, 0},
        {"", &full, 0},
        {"abc", &full, 0},
        {"'12'", &full, 0},
        {"1e", &full, 1},
        {"1e+", &full, 1},
        {"+3", &full, 3},
        {"0x10", &full, 0},
        {"&HFF", &full, 255},
        {"&HFFFFFFFFFFFFFFFF", &full, -1},
        {"&B11", &full, 3},
        {"&7", &full, 7},
        {"&HFF", &plainDecimal, 0},
        {"1e400", &full, kInf},
        {"-1e400", &full, -kInf},
        {"0.0000001e316", &full, kInf},
        {"1e-400", &full, 0},
        {"1000e-326", &full, 1e-323},
        {"1e-320", &full, 1e-320},
        {"1e99999999999999999999", &full, kInf},
        {"Infinity", &full, kInf},
        {"-inf", &full, -kInf},
        {"inf", &plainDecimal, 0},
        {"0.1", &full, 0.1},
        {"0.3333333333333333", &full, 0.3333333333333333},
        {"1.797693134862316e+308", &full, kInf},  // the largest double, cut to 16 digits, rounds up
    };
    for (const Case& c : cases) EXPECT_EQ(ReadFloatText(c.text, *c.rule), c.value) << c.text;

    // NaN equals nothing and -0 equals 0, so the table's comparison cannot check these and their
    // sign bit is read instead.
    double nan = ReadFloatText("nan");
    EXPECT_TRUE(std::isnan(nan) && !std::signbit(nan));
    double negativeNan = ReadFloatText("-NaN");
    EXPECT_TRUE(std::isnan(negativeNan) && std::signbit(negativeNan));
    EXPECT_TRUE(std::signbit(ReadFloatText("-0")));
}

TEST(NumberText, DecimalTextsReadAsTheCLibraryReadsThem) {
    if (!HasReferenceCLibrary()) GTEST_SKIP() << "needs glibc as the reference";
    std::mt19937_64 random(777);
    const char digits[] = "0123456789";
    for (int n = 0; n < 50000; ++n) {
        std::string text;
        if (random() % 2) text += '-';
        // Either count may be 0, so texts without a digit, such as a lone minus, can occur too.
        // The exponent added below runs from -350 to 349, past both ends of the double range.
        int intDigits = static_cast<int>(random() % 25), fracDigits = static_cast<int>(random() % 25);
        for (int k = 0; k < intDigits; ++k) text += digits[random() % 10];
        if (fracDigits) text += '.';
        for (int k = 0; k < fracDigits; ++k) text += digits[random() % 10];
        if (random() % 2) text += "e" + std::to_string(static_cast<int>(random() % 700) - 350);
        double expected = std::strtod(text.c_str(), nullptr);
        ASSERT_EQ(ReadFloatText(text), expected) << text;
        ASSERT_EQ(std::signbit(ReadFloatText(text)), std::signbit(expected)) << text;
    }
}

TEST(NumberText, EveryDoubleTextReadsBackToTheSameText) {
    std::mt19937_64 random(99);
    for (int n = 0; n < 100000; ++n) {
        uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // The texts are compared, not the values: 0.1 + 0.2 gives 0.3, which reads back as a
        // different double with that same text. Infinity and NaN are not skipped here.
        std::string text = FormatDouble(value);
        ASSERT_EQ(FormatDouble(ReadFloatText(text)), text);
    }
}

}  // namespace
