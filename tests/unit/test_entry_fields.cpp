/*
 * Feeds keystrokes to the float and 64-bit integer entry fields and checks the text, cursor and
 * values that result. The model tests build a field straight from a start text, pass it one key at
 * a time and read its padded text back, with no screen involved. The on-screen test goes through
 * the blocking edit calls instead: keys are queued first, then the call consumes them and writes
 * its result into the caller's variables. Start texts carry a leading "!" in nearly every case,
 * which never shows up in the edited text.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_slots.h"
#include "shell/entry_fields.h"
#include "shell/fixed_text.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

// The field's own two-byte text for infinity: the i key puts it in, and FloatFieldValue turns it
// back into the number.
const std::string kInf = "\xEC\xED";

// Repeats a whole key, which may be more than one byte long. A count of zero or less gives an
// empty string.
std::string Repeat(const std::string& key, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += key;
    return out;
}

// Splits a run of keys into single HandleKey calls. A byte of 0xFF opens a two-byte key, so it
// travels together with the byte after it; any other byte is a key by itself.
template <typename Field>
void Type(Field& field, const std::string& keys) {
    for (size_t i = 0; i < keys.size(); i++) {
        // Without the cast, 0xFF would be -1 wherever char is signed and would never match.
        size_t n = static_cast<unsigned char>(keys[i]) == 0xFF ? 2 : 1;
        field.HandleKey(keys.substr(i, n));
        // The loop's own step passes the first byte; this passes the second, so it isn't typed as
        // a key of its own.
        i += n - 1;
    }
}

struct FloatCase {
    const char* what;
    std::string start;
    std::string keys;
    std::string shown;
    // Counted from the end of the text: 0 is behind the last character and each Left adds one.
    // Inserting a digit therefore leaves it unchanged, as in 1.5, Left, 7, giving 1.75 with offset
    // 1.
    int cursorOffset;
};

TEST(FloatFieldModel, KeySequences) {
    // Typing before the point moves the point rather than lengthening the integer part. In
    // 1.5e+20, six Lefts put the cursor behind the 1; typing 2 gives 1.25e+20, and the offset
    // drops to 5 because the cursor now stands behind the 2.
    const FloatCase cases[] = {
        {"a digit at the end", "1.5", "2", "1.52", 0},
        {"the sign of the whole text", "1.5", "2-", "-1.52", 0},
        {"the sign goes again", "-1.52", "-", "1.52", 0},
        {"a leading zero goes", "0.5", "2", ".52", 0},
        {"a digit in the middle", "1.5", std::string(kKeyLeft) + "7", "1.75", 1},
        {"right of the e: the exponent's sign", "1.5e+20", std::string(kKeyLeft) + "-", "1.5e-20", 1},
        {"right of the e: no digits", "1.5e+20", std::string(kKeyLeft) + "7", "1.5e+20", 1},
        {"before the point: the point moves left", "1.5e+20", Repeat(kKeyLeft, 6) + "2", "1.25e+20", 5},
        {"before the point with a sign", "-1.5e+20", Repeat(kKeyLeft, 6) + "2", "-1.25e+20", 5},
        {"before the leading digit", "1.5e+20", Repeat(kKeyLeft, 7) + "2", "2.15e+20", 6},
        {"before the point of a zero mantissa", "0.5e+3", Repeat(kKeyLeft, 5) + "2", "2.5e+3", 5},
        {"after the point with an exponent", "1.5e+20", Repeat(kKeyLeft, 5) + "3", "1.35e+20", 5},
        {"mantissa sign left of the e", "1.5e+20", Repeat(kKeyLeft, 5) + "-", "-1.5e+20", 5},
        {"n on a negative number", "-3", "n", "-NaN", 0},
        {"n on a positive number", "3", "n", "NaN", 0},
        {"i then a digit", "7", "i5", "5", 0},
        {"i then the sign", "7", "i-", "-" + kInf, 0},
        {"no cursor movement on a special text", "7", std::string("n") + kKeyLeft, "NaN", 0},
        {"a NaN start text is replaced by a digit", "NaN", "4", "4", 0},
        {"upper-case N is ignored", "3", "N", "3", 0},
        {"a point", "12", std::string(kKeyLeft) + ".", "1.2", 1},
        {"a second point is ignored", "1.2", ".", "1.2", 0},
        {"no point in the exponent", "1e+20", ".", "1e+20", 0},
        {"Backspace", "1.25", "\b", "1.2", 0},
        {"Backspace on the last digit leaves 0", "7", "\b", "0", 0},
        {"Backspace on the exponent's sign drops the exponent", "1.5e+2", std::string(kKeyLeft) + "\b", "1.5", 0},
        {"e changes nothing", "12", "e", "12", 0},
        {"a full field takes no digit", "12345678", "9", "12345678", 0},
        {"a full field's sign cuts its end", "12345678", "-", "-1234567", 0},
        {"a full field with an exponent keeps it whole", "1.23e+20", Repeat(kKeyLeft, 5) + "-", "-1.2e+20", 5},
    };
    for (const FloatCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The label picks the width: rows whose text begins with "a full field" get 8 characters,
        // which their start texts fill exactly. Rewording such a label changes what the row tests.
        uint8_t width = std::string(c.what).rfind("a full field", 0) == 0 ? 8 : 64;
        FloatField field("!" + c.start, width, 20);
        Type(field, c.keys);
        EXPECT_EQ(field.frame.fieldText.size(), width);
        EXPECT_EQ(field.Trimmed(), c.shown);
        EXPECT_EQ(field.frame.cursorOffset, c.cursorOffset);
    }
}

TEST(FloatFieldModel, ValuesOfTexts) {
    // Compared as bits because a NaN is unequal even to itself. The two patterns differ only in
    // the top bit, the sign.
    EXPECT_EQ(std::bit_cast<uint64_t>(FloatFieldValue("NaN")), 0x7FFFFFFFFFFFFFFFull);
    EXPECT_EQ(std::bit_cast<uint64_t>(FloatFieldValue("  -NaN")), ~0ull);
    EXPECT_EQ(FloatFieldValue(kInf), std::numeric_limits<double>::infinity());
    EXPECT_EQ(FloatFieldValue("-" + kInf), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(FloatFieldValue("1.52"), 1.52);
    EXPECT_EQ(FloatFieldValue("-1.5d2"), -150);
    EXPECT_EQ(FloatFieldValue(".52"), 0.52);
    EXPECT_EQ(FloatFieldValue("inf"), 0) << "only the field's own texts are special";
    EXPECT_EQ(FloatFieldValue("&H10"), 0) << "no prefixes";
    // The "!" marker is not stripped here, so the text must be passed without it.
    EXPECT_EQ(FloatFieldValue("!3.25"), 0);
}

struct Int64Case {
    const char* what;
    bool isSigned;
    const char* base;
    std::string start;
    std::string keys;
    std::string shown;
};

TEST(Int64FieldModel, RangeTestedOnDigitStrings) {
    // Hexadecimal, octal and binary use a minus sign and a magnitude, not two's complement. The
    // negative limit is one larger than the positive one, so a signed 8000000000000000 loses its
    // last digit unless the minus is typed first. A signed octal maximum is 21 sevens, 21 * 3 = 63
    // bits.
    const Int64Case cases[] = {
        {"unsigned maximum", false, "D", "", "18446744073709551615", "18446744073709551615"},
        {"a digit past the unsigned maximum", false, "D", "18446744073709551615", "0", "18446744073709551615"},
        {"a larger last digit", false, "D", "", "18446744073709551616", "1844674407370955161"},
        {"no sign when unsigned", false, "D", "5", "-", "5"},
        {"unsigned hexadecimal maximum", false, "h", "", "ffffffffffffffff", "FFFFFFFFFFFFFFFF"},
        {"a 17th hexadecimal digit", false, "H", "", "FFFFFFFFFFFFFFFF1", "FFFFFFFFFFFFFFFF"},
        {"signed hexadecimal maximum", true, "H", "", "7FFFFFFFFFFFFFFF", "7FFFFFFFFFFFFFFF"},
        {"signed hexadecimal above it", true, "H", "", "8000000000000000", "800000000000000"},
        {"signed hexadecimal minimum", true, "H", "", "-8000000000000000", "-8000000000000000"},
        {"minus on the minimum is refused", true, "H", "-8000000000000000", "-", "-8000000000000000"},
        {"a 16th digit past the maximum is refused, the sign taken", true, "H", "800000000000000", "0-",
         "-800000000000000"},
        {"signed octal maximum", true, "O", "", std::string(21, '7') + "7", std::string(21, '7')},
        {"signed octal minimum", true, "O", "", "-1" + std::string(21, '0'), "-1" + std::string(21, '0')},
        {"signed binary maximum", true, "B", "", std::string(64, '1'), std::string(63, '1')},
        {"unsigned binary maximum", false, "B", "", std::string(65, '1'), std::string(64, '1')},
        {"digits outside the base", false, "O", "", "1289", "12"},
        {"a lone zero", true, "D", "", "0", ""},
        {"minus then zero then a digit", true, "D", "", "-05", "-5"},
        {"Backspace without range test", true, "D", "-12", "\b", "-1"},
        {"Backspace to a lone sign leaves 0", true, "D", "-1", "\b", "0"},
        {"a digit in the middle", false, "D", "123", std::string(kKeyLeft) + "9", "1293"},
        {"a sign left of the cursor goes, the cursor follows", true, "D", "-12", Repeat(kKeyLeft, 3) + "-" + "4",
         "412"},
    };
    for (const Int64Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Signedness is passed as a number, 255 for signed and 0 for unsigned.
        Int64Field field("!" + c.start, 64, 20, c.isSigned ? 255 : 0, c.base);
        Type(field, c.keys);
        EXPECT_EQ(field.frame.fieldText.size(), 64u);
        EXPECT_EQ(TrimBlanks(field.frame.fieldText), c.shown);
    }
}

TEST(Int64FieldModel, TheSignedBinaryMinimumStaysWhole) {
    const std::string minimum = "-1" + std::string(63, '0');
    Int64Field field("!" + minimum, 64, 20, 255, "B");
    // Sign, 1 and 63 zeros make 65 characters, so the field widens itself by one beyond the 64
    // asked for. Otherwise the start text would lose a character.
    EXPECT_EQ(field.frame.width, 65);
    EXPECT_EQ(TrimBlanks(field.frame.fieldText), minimum);
    Type(field, "1");
    EXPECT_EQ(TrimBlanks(field.frame.fieldText), minimum) << "a further digit leaves the range";
}

// Gives each on-screen test a prepared shell. The base class is set up first and torn down last,
// so the shell's fonts are released while its environment still stands.
class EntryFieldTest : public ProgramDirTest {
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

TEST_F(EntryFieldTest, EnterAndEscOnScreen) {
    std::string text = "!1.5";
    double value = 0;
    // Keys must be queued before the edit call, which reads them and returns on the closing Enter
    // or ESC.
    HeadlessKeys("2\r");
    EditFloatField(16, 292, text, 64, 20, value);
    EXPECT_EQ(TrimBlanks(text), "1.52");
    EXPECT_EQ(text.size(), 64u);
    EXPECT_EQ(value, 1.52);
    // 15 blanks and the 4 characters of 1.52 fill the 19 cells read, so the text is right-aligned.
    EXPECT_EQ(ScreenText(16, 292, 19, settings.colours[kDatatypeForeground], settings.colours[kDatatypeBackground]), std::string(15, ' ') + "1.52");

    text = "3.25";
    HeadlessKeys("9-\x1b");
    // value still holds 1.52 from the first edit, so the check below proves that ESC writes it
    // too.
    EditFloatField(16, 292, text, 64, 20, value);
    EXPECT_EQ(text, "3.25");
    EXPECT_EQ(value, 3.25) << "ESC: the start text's value";

    text = "!-3";
    HeadlessKeys("n\r");
    EditFloatField(16, 292, text, 64, 20, value);
    // All bits set is the negative NaN: n kept the sign of -3.
    EXPECT_EQ(std::bit_cast<uint64_t>(value), ~0ull);

    text = "!7";
    HeadlessKeys("i\r");
    EditFloatField(16, 292, text, 64, 20, value);
    EXPECT_EQ(value, std::numeric_limits<double>::infinity());

    text = "!FF";
    HeadlessKeys("1\x1b");
    EditInt64Field(16, 292, text, 64, 20, 0, "H");
    // ESC leaves the caller's text untouched, marker and length included, so the next call starts
    // from the same text. Enter replaces it with the padded 64-character field without the marker.
    EXPECT_EQ(text, "!FF");
    HeadlessKeys("1\r");
    EditInt64Field(16, 292, text, 64, 20, 0, "H");
    EXPECT_EQ(TrimBlanks(text), "FF1");
    EXPECT_EQ(text.size(), 64u);
}

}  // namespace
