#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/text_drawing.h"
#include "shell/text_field.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kFg = 0xFF00C800, kBg = 0xFF000000;
constexpr uint16_t kX = 24, kY = 256;

class TextFieldTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        currentFont = UiFont();
        SetTextColours(kFg, kBg);
    }
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    std::string Cells(int count) const { return ScreenText(kX, kY, count, kFg, kBg); }
};

struct FieldCase {
    const char* what;
    std::string text;
    int16_t cursor;
    // Limits the characters in the text, independently of the 76 cells that are shown.
    uint16_t maxLength;
    std::string keys;
    std::string key;  // the key that ended the call
    std::string textAfter;
    // Can lie past the end of textAfter: ESC restores "abc" but leaves the cursor at 5, where
    // typing "xy" had put it. The next call moves such a cursor back to the end.
    int16_t cursorAfter;
};

TEST_F(TextFieldTest, KeysEditTheText) {
    const FieldCase cases[] = {
        {"typing inserts at the cursor", "abc", 3, 255, "de\r", "\r", "abcde", 5},
        {"typing in the middle", "abcd", 0, 255, std::string(kKeyRight) + kKeyRight + "X\r", "\r", "abXcd", 3},
        {"a full field takes nothing", "abc", 3, 3, std::string("d") + kKeyLeft + "e\r", "\r", "abc", 2},
        {"Backspace removes left of the cursor", "abc", 3, 255, "\b\b\r", "\r", "a", 1},
        {"Backspace at 0 does nothing", "abc", 0, 255, "\b\r", "\r", "abc", 0},
        {"Delete removes at the cursor", "abcd", 4, 255, std::string(kKeyHome) + kKeyDelete + "\r", "\r", "bcd", 0},
        {"Delete at the end does nothing", "ab", 2, 255, std::string(kKeyDelete) + "\r", "\r", "ab", 2},
        {"End goes past the last character", "abc", 0, 255, std::string(kKeyEnd) + "!\r", "\r", "abc!", 4},
        {"Left and Right stop at the ends", "ab", 1, 255, std::string(kKeyLeft) + kKeyLeft + kKeyLeft + "<" + kKeyRight + kKeyRight + kKeyRight +
         std::string(kKeyRight) + ">\r", "\r", "<ab>", 4},
        {"a cursor past the end is put at the end", "ab", 40, 255, "\r", "\r", "ab", 2},
        {"ESC drops the edits of the call", "abc", 3, 255, "xy\x1b", "\x1b", "abc", 5},
        {"Up ends the call and keeps the text", "ab", 2, 255, std::string("c") + kKeyUp, kKeyUp, "abc", 3},
        {"a control code ends the call", "ab", 2, 255, "c\t", "\t", "abc", 3},
        {"a byte above ~ ends the call", "ab", 2, 255, "\x80", "\x80", "ab", 2},
    };
    for (const FieldCase& c : cases) {
        HeadlessReset();
        HeadlessKeys(c.keys);
        std::string text = c.text;
        int16_t cursor = c.cursor;
        EXPECT_EQ(EditTextField(kX, kY, cursor, text, 76, c.maxLength), c.key) << c.what;
        EXPECT_EQ(text, c.textAfter) << c.what;
        EXPECT_EQ(cursor, c.cursorAfter) << c.what;
    }
}

// The arguments are the text, the first visible character and the width. A marker takes the place
// of a visible character at the edge where more text is hidden, so the result keeps its width.
TEST_F(TextFieldTest, TheWindowShowsMarkersForHiddenText) {
    const std::string hundred = [] {
        std::string s;
        for (int i = 0; i < 100; i++) s += static_cast<char>('A' + i % 26);
        return s;
    }();
    EXPECT_EQ(TextFieldWindow("abcd", 0, 6), "abcd  ");
    EXPECT_EQ(TextFieldWindow("abcdef", 0, 6), "abcdef");
    EXPECT_EQ(TextFieldWindow("abcdefg", 0, 6), "abcde\x10");
    // The literal is split because d, e and f are hexadecimal digits and would be read as part of
    // the escape.
    EXPECT_EQ(TextFieldWindow("abcdefgh", 2, 6), "\x11" "defgh");
    // Characters 15 to 90 fall in the window; the markers replace the outer two, leaving the 74
    // from 16 to 89.
    EXPECT_EQ(TextFieldWindow(hundred, 15, 76), "\x11" + hundred.substr(16, 74) + "\x10");

    // Cursor 90 of 100 characters in 76 cells: scrolled by 15, the bar at the left edge of the last cell.
    HeadlessKeys("\r");
    std::string text = hundred;
    int16_t cursor = 90;
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 76, 255), "\r");
    EXPECT_EQ(ReadPixel(kX + 8 * 75, kY + 7), 0xFFC8FAC8u);
    EXPECT_EQ(ReadPixel(kX + 8 * 74, kY + 7), kBg);
}

TEST_F(TextFieldTest, TheFieldIsDrawnAndItsBarBlinks) {
    // The idle step is queued ahead of Enter, so the field waits through it with the bar blinking
    // before the call ends.
    HeadlessScript({ScriptStep{ScriptStep::Idle, "", {}, 0, 0, 400}});
    HeadlessKeys("\r");
    std::string text = "hello";
    int16_t cursor = 0;
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 10, 255), "\r");
    // 400 idle polls of 1 ms: the bar was hidden after 0.3 s.
    EXPECT_EQ(ReadPixel(kX, kY + 7), 0xFF004000u);

    HeadlessReset();
    HeadlessKeys("!\r");
    cursor = 5;
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 10, 255), "\r");
    EXPECT_EQ(ReadPixel(kX + 8 * 6, kY + 7), 0xFFC8FAC8u);
    // The bar still covers the left column of cell 6. Painting it over in the background colour
    // lets the cell be read as a blank.
    DrawLine(kX + 8 * 6, kY, kX + 8 * 6, kY + 15, kBg);
    EXPECT_EQ(Cells(10), "hello!    ");
}

TEST_F(TextFieldTest, TheMouseEndsTheCall) {
    // The wheel turns: the typed text is kept.
    HeadlessMouse(300, 100, 0, 0);
    // The idle step after the keys separates them from the wheel turn; the last part of this test
    // leaves it out, so that both arrive in one pass.
    HeadlessKeys("ab");
    HeadlessScript({ScriptStep{ScriptStep::Idle, "", {}, 0, 0, 1}});
    HeadlessMouse(300, 100, 0, 1);
    std::string text;
    int16_t cursor = 0;
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 76, 255), std::string(1, kMouseChangedKey));
    EXPECT_EQ(text, "ab");

    // A click in the field puts the cursor under the pointer, then ends the call; held, it drags.
    HeadlessReset();
    HeadlessMouse(300, 100, 0, 0);
    // Three pixels into cell 2 still counts as cell 2, so the cursor goes to 2.
    HeadlessMouse(kX + 8 * 2 + 3, kY + 5, 1, 0);
    text = "abcdef";
    cursor = 6;
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 76, 255), std::string(1, kMouseChangedKey));
    EXPECT_EQ(cursor, 2);
    // The button is still down from the call before. The pointer passes cell 40, far beyond the
    // six characters, and is released on cell 4, which decides the final cursor.
    HeadlessMouse(kX + 8 * 2 + 3, kY + 5, 1, 0);
    HeadlessMouse(kX + 8 * 40, kY + 5, 1, 0);
    HeadlessMouse(kX + 8 * 4, kY + 5, 1, 0);
    HeadlessMouse(kX + 8 * 4, kY + 5, 0, 0);
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 76, 255), std::string(1, kMouseChangedKey));
    EXPECT_EQ(cursor, 4);

    // A key typed in the same pass as the wheel turns is not lost.
    HeadlessReset();
    HeadlessMouse(300, 100, 0, 0);
    HeadlessKeys("c");
    HeadlessMouse(300, 100, 0, 1);
    text = "";
    cursor = 0;
    EXPECT_EQ(EditTextField(kX, kY, cursor, text, 76, 255), std::string(1, kMouseChangedKey));
    EXPECT_EQ(text, "c");
}

// The model alone, without a window: the scroll keeps the cursor inside a window of 4 cells.
TEST(TextFieldModel, KeysMoveTheCursorAndTheWindowTogether) {
    struct Case {
        const char* what;
        std::string text;
        int16_t cursor;
        std::vector<std::string> keys;
        std::string textAfter;
        int16_t cursorAfter;
        int scrollAfter;
    };
    const Case cases[] = {
        {"a cursor past the window starts scrolled", "abcdefgh", 6, {}, "abcdefgh", 6, 3},
        {"typing at the window's edge scrolls one", "abc", 3, {"d"}, "abcd", 4, 1},
        {"Left within the window keeps the scroll", "abcdefgh", 6, {kKeyLeft, kKeyLeft}, "abcdefgh", 4, 3},
        {"Left onto the marker cell scrolls", "abcdefgh", 6, {kKeyLeft, kKeyLeft, kKeyLeft}, "abcdefgh", 3, 2},
        {"Home shows the start", "abcdefgh", 6, {kKeyHome}, "abcdefgh", 0, 0},
        {"End shows the end", "abcdefgh", 0, {kKeyEnd}, "abcdefgh", 8, 5},
        {"Backspace scrolls back with the cursor", "abcdefgh", 8, {"\b", "\b", "\b", "\b"}, "abcd", 4, 3},
        {"a full text takes no character", "abcdefgh", 8, {"x"}, "abcdefgh", 8, 5},
    };
    for (const Case& c : cases) {
        TextFieldModel field = StartTextField(c.text, c.cursor, 4, 8);
        for (const std::string& key : c.keys) EXPECT_TRUE(TextFieldKey(field, key)) << c.what;
        EXPECT_EQ(field.text, c.textAfter) << c.what;
        EXPECT_EQ(field.cursor, c.cursorAfter) << c.what;
        EXPECT_EQ(field.scroll, c.scrollAfter) << c.what;
    }
    TextFieldModel field = StartTextField("ab", 1, 4, 8);
    for (const char* key : {kKeyEnter, kKeyEscape, kKeyUp, "\t"}) EXPECT_FALSE(TextFieldKey(field, key)) << "ends the edit";
    EXPECT_EQ(field.text, "ab");
}

}  // namespace
