/*
 * Tests the integer entry field in two layers. The model tests feed key codes straight to
 * IntegerField and compare its text, cursor, scrolling and visible cells; the screen tests run
 * EditIntegerField on scripted keys and check the returned text and value and the pixels drawn.
 * The field text is right-aligned and padded with blanks to its width, and cursor and scroll
 * offsets count from its right end, so 0 means the cursor is behind the last digit.
 */
#include <cstdint>
#include <limits>
#include <string>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/integer_field.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {


// Repeats a whole key code, which may be two bytes long, so a fill constructor for single
// characters would not do.
std::string Repeat(const std::string& key, int n) {
    std::string out;
    for (int i = 0; i < n; i++) out += key;
    return out;
}

// Feeds key codes (one byte, or 0xFF and a scan code) to the model until one ends it.
IntegerField::Outcome Type(IntegerField& field, const std::string& keys) {
    for (size_t i = 0; i < keys.size(); i++) {
        // The cast matters where char is signed: there the byte 0xFF reads as -1 and would never
        // equal 0xFF.
        size_t n = static_cast<unsigned char>(keys[i]) == 0xFF ? 2 : 1;
        IntegerField::Outcome outcome = field.HandleKey(keys.substr(i, n));
        // Skips the scan code of a two-byte key; the loop's own increment covers the first byte.
        i += n - 1;
        // Keys behind the one that ended the field are not fed to it.
        if (outcome != IntegerField::Editing) return outcome;
    }
    return IntegerField::Editing;
}

struct FieldCase {
    const char* what;
    const char* start;
    // width is the number of characters the text can hold, window the number of cells on screen,
    // whose first and last are kept for the scroll markers.
    uint8_t width, window;
    int64_t minimum, maximum;
    const char* base;
    std::string keys;
    const char* shown;  // fieldText without its leading blanks
    // Characters between the cursor and the end of the text: one Left on "5" gives 1.
    int cursorOffset;
    // Characters hidden beyond the right edge of the window. Sixteen digits in a window of 16 show
    // 14 at a time, so the 15th Left scrolls by 1 and the 16th by 2.
    int scrollOffset;
};

TEST(IntegerFieldModel, KeySequences) {
    const int64_t kMax = std::numeric_limits<int64_t>::max();
    // A key whose result would break the range is dropped and the text stays. Typing 1048577 with
    // a maximum of 1048576 gets to 104857, and the last 7 is refused. In a full field a digit
    // pushes out the first one: FF00C8 and 1 give F00C81. The minus key works as a switch wherever
    // the cursor is: 1F becomes -1F, and -12 becomes 12.
    const FieldCase cases[] = {
        {"a lone zero leaves the field empty", "", 16, 16, 0, 1048576, "D", "0", "", 0, 0},
        {"digits build the number", "", 16, 16, 0, 1048576, "D", "100", "100", 0, 0},
        {"a digit that passes the maximum is refused", "", 16, 16, 0, 1048576, "D", "10000000", "1000000", 0, 0},
        {"1048577 stops at its last digit", "", 16, 16, 0, 1048576, "D", "1048577", "104857", 0, 0},
        {"a zero in front of a number goes", "5", 16, 16, 0, 100, "D", std::string(kKeyLeft) + "0", "5", 1, 0},
        {"a digit goes in at the cursor", "123", 16, 16, 0, 99999, "D", Repeat(kKeyLeft, 2) + "9", "1923", 2, 0},
        {"a full field shifts left", "FF00C8", 6, 8, 0, 0xFFFFFF, "H", "1", "F00C81", 0, 0},
        {"lower-case hex digits are taken as upper case", "", 16, 16, 0, kMax, "h", "ab", "AB", 0, 0},
        {"digits outside the base are ignored", "", 16, 16, 0, kMax, "O", "1897", "17", 0, 0},
        {"an unknown base takes no digit", "", 16, 16, -10, 10, "X", "12-", "-", 0, 0},
        {"the sign of 5 is refused below 0", "5", 16, 16, 0, 100, "D", "-", "5", 0, 0},
        {"an empty field takes a lone sign when 0 is allowed", "", 16, 16, 0, 100, "D", "-", "-", 0, 0},
        {"a lone sign is refused when 0 is not allowed", "", 16, 16, 1, 100, "D", "-", "", 0, 0},
        {"a sign, then 0 and 5, reads -5", "", 16, 16, -100, 100, "D", "-05", "-5", 0, 0},
        {"a sign left of the cursor is removed and the cursor follows", "-12", 16, 16, -100, 100, "D",
         Repeat(kKeyLeft, 3) + "-", "12", 2, 0},
        {"a sign in front of a full field is refused", "123", 3, 5, -999, 999, "D", "-", "123", 0, 0},
        {"hex with a sign", "", 16, 16, -100, 100, "H", "1F-", "-1F", 0, 0},
        {"Backspace on a lone digit leaves 0", "7", 16, 16, 0, 100, "D", "\b", "0", 0, 0},
        {"Backspace on a lone sign leaves 0", "-", 16, 16, -5, 5, "D", "\b", "0", 0, 0},
        {"Backspace deletes left of the cursor", "1923", 16, 16, 0, 9999, "D", Repeat(kKeyLeft, 2) + "\b", "123", 2, 0},
        {"Backspace that leaves the range is refused", "15", 16, 16, 10, 100, "D", "\b", "15", 0, 0},
        {"Backspace with a blank left of the cursor does nothing", "12", 16, 16, 0, 100, "D",
         Repeat(kKeyLeft, 5) + "\b", "12", 2, 0},
        {"Left stops at the first character", "12", 16, 16, 0, 100, "D", Repeat(kKeyLeft, 4), "12", 2, 0},
        {"Right stops at the end", "12", 16, 16, 0, 100, "D", std::string(kKeyLeft) + Repeat(kKeyRight, 3), "12", 0, 0},
        {"Left past the first visible digit scrolls", "1234567890123456", 16, 16, 0, kMax, "D",
         Repeat(kKeyLeft, 15), "1234567890123456", 15, 1},
        {"Right scrolls back", "1234567890123456", 16, 16, 0, kMax, "D", Repeat(kKeyLeft, 16) + Repeat(kKeyRight, 15),
         "1234567890123456", 1, 1},
        {"the leading ! is not shown", "!65", 16, 16, 0, 1000, "D", "6", "656", 0, 0},
    };
    for (const FieldCase& c : cases) {
        IntegerField field(c.start, c.width, c.window, c.minimum, c.maximum, c.base);
        // None of these sequences holds Enter or ESC, so an outcome other than Editing means a key
        // ended the field by mistake.
        EXPECT_EQ(Type(field, c.keys), IntegerField::Editing) << c.what;
        // The blanks in front are part of the text, so its length must not change however few
        // digits are left.
        EXPECT_EQ(field.fieldText.size(), c.width) << c.what;
        EXPECT_EQ(TrimBlanks(field.fieldText), c.shown) << c.what;
        EXPECT_EQ(field.cursorOffset, c.cursorOffset) << c.what;
        EXPECT_EQ(field.scrollOffset, c.scrollOffset) << c.what;
    }
}

TEST(IntegerFieldModel, ValuesAndMarkers) {
    // 1F is 31, so the signed text reads -31. A text that starts with ! has the value 0, whatever
    // digits follow.
    IntegerField hex("-1F", 16, 16, -100, 100, "H");
    EXPECT_EQ(hex.ValueOf(TrimBlanks(hex.fieldText)), -31);
    EXPECT_EQ(hex.ValueOf("!65"), 0);
    IntegerField wide("", 16, 16, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), "H");
    EXPECT_EQ(wide.ValueOf("FFFFFFFFFFFFFFFF"), -1) << "16 hex digits are the 64-bit pattern";
    EXPECT_EQ(wide.ValueOf("1FFFFFFFFFFFFFFFF"), -1) << "more saturate at 2^64 - 1";

    // Six characters plus a free cell on each side fill the window of 8, so nothing can be hidden.
    IntegerField full("FF00C8", 6, 8, 0, 0xFFFFFF, "H");
    EXPECT_EQ(full.VisibleCells(), " FF00C8 ") << "a window of width + 2 never shows a left marker";
    IntegerField many("1234567890123456", 16, 16, 0, std::numeric_limits<int64_t>::max(), "D");
    // The literal is split because a hex escape takes in the digits after it: "\x1034" would be
    // one escape. Cell 0 shows that 1 and 2 are hidden on the left; the last cell is blank, as
    // nothing is hidden on the right.
    EXPECT_EQ(many.VisibleCells(), "\x10" "34567890123456 ");
    EXPECT_EQ(many.CursorCell(), 15);
    Type(many, Repeat(kKeyLeft, 15));
    // Scrolled by 1, the window hides the 1 on the left and the 6 on the right, so both markers
    // show.
    EXPECT_EQ(many.VisibleCells(), "\x10" "23456789012345\x11");
    EXPECT_EQ(many.CursorCell(), 1) << "the cursor stands before the first visible digit";
    Type(many, kKeyLeft);
    // A scroll of 2 hides 5 and 6 and brings the first digit into view, so the left marker goes.
    EXPECT_EQ(many.VisibleCells(), " 12345678901234\x11");
}

class IntegerFieldScreen : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    // The fonts loaded for the test are released before the base class takes its own set-up down.
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
};

TEST_F(IntegerFieldScreen, EnterGivesTheEditedTextAndEscTheOneItWasGiven) {
    // Enter returns the text padded to 16 characters and without a leading !, even if no digit was
    // typed. ESC returns the text as it was given, and a value that fits it: 65, or 0 for "!65".
    struct Case {
        const char* start;
        std::string keys;
        const char* text;
        int64_t value;
    } cases[] = {
        {"65", "1\r", "             651", 651},
        {"65", "1\x1b", "65", 65},
        {"!65", "\x1b", "!65", 0},
        {"!65", "6\r", "             656", 656},
        {"!65", std::string(kKeyCloseWindow) + kKeyUp + "\t\r", "              65", 65},
    };
    for (const Case& c : cases) {
        std::string text = c.start;
        // A value that no case expects, so a path that forgets to set it fails, ESC included.
        int64_t value = -7;
        HeadlessKeys(c.keys);
        EditIntegerField(100, 100, text, 16, 16, 0, 100000, "D", value);
        EXPECT_EQ(text, c.text) << c.start << " " << c.keys;
        EXPECT_EQ(value, c.value) << c.start << " " << c.keys;
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << "the field ends on Enter or ESC and on nothing else";
    }
}

TEST_F(IntegerFieldScreen, DrawsMarkersDigitsAndTheCursorLine) {
    std::string text = "1234567890123456";
    int64_t value = 0;
    HeadlessKeys(Repeat(kKeyLeft, 15) + "\x1b");
    HeadlessSetIdleLimit(1000);
    EditIntegerField(100, 200, text, 16, 16, 0, std::numeric_limits<int64_t>::max(), "D", value);
    const uint32_t fg = settings.colours[kDatatypeForeground], bg = settings.colours[kDatatypeBackground], cursor = settings.colours[kDatatypeCursor];
    // The last drawing: scrolled by one, the cursor line on the left column of cell 1.
    EXPECT_EQ(ScreenText(100, 200, 1, fg, bg), "\x10");
    // Reading starts at cell 2, x = 100 + 2 * 8, because the cursor line covers a column of cell 1
    // and its digit would not be recognised. The right marker is in cell 15, at x 220.
    EXPECT_EQ(ScreenText(116, 200, 13, fg, bg), "3456789012345");
    EXPECT_EQ(ScreenText(220, 200, 1, fg, bg), "\x11");
    // The line is 16 pixels high and one wide: x 108 has the cursor colour and x 109 does not.
    for (int y = 200; y < 216; y++) EXPECT_EQ(ReadPixel(108, y), cursor) << y;
    EXPECT_NE(ReadPixel(109, 203), cursor);
    EXPECT_EQ(fg, textPalette[3]) << "the field's colours stay set";
    // The field must not return with the frame still locked.
    EXPECT_FALSE(FrameLocked());
}

}  // namespace
