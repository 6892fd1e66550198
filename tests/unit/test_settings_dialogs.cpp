/*
 * Scripts mouse readings and key presses into the headless platform, runs a settings dialog to its
 * end, then checks the stored settings, the text left on screen or, for character sets, the loaded
 * glyphs. Input must be queued before the dialog is called, because the call returns when the
 * script makes it leave. A script that runs out first throws HeadlessScriptEnd, so EXPECT_NO_THROW
 * also states that the dialog left by itself. The settings are globals that outlive a run, while
 * HeadlessReset separates the scripts of successive runs.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "app/command_dispatch.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/settings.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kBoxFill = 0xFF202020;

// One pass of a dialog reads the mouse twice: once in PollButtons and once for its own options.
void Pass(int x, int y, int buttons) {
    HeadlessMouse(x, y, buttons);
    HeadlessMouse(x, y, buttons);
}

// The release pass matters as much as the press: a press counts once the button has been seen up,
// so two Clicks in a row make two choices.
void Click(int x, int y) {
    Pass(x, y, 1);
    Pass(x, y, 0);
}

class SettingsDialogTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    // Reads ten character cells, enough for 2147483647, so expected strings carry leading blanks:
    // 4096 shows as six blanks and four digits.
    std::string ShownOffset() const { return ScreenText(372, 134, 10, settings.colours[kFigureForeground], kBoxFill); }
};

TEST_F(SettingsDialogTest, DefaultEditorTakesAButtonAndLeavesOnAnyKey) {
    struct Case {
        const char* what;
        uint8_t start;
        int clickX, clickY;  // -1: a key instead
        uint8_t expected;
    };
    const Case cases[] = {
        {"ESC changes nothing", 2, -1, -1, 2},
        {"Hex Editor", 1, 300, 180, 2},
        {"Plain Editor", 2, 241, 129, 1},
        {"a click beside the buttons does not leave; the key then does", 1, 230, 180, 1},
    };
    for (const Case& c : cases) {
        // Without the reset, an ESC left unread by a case that ended on its button could answer
        // the next case.
        HeadlessReset();
        settings.defaultEditor = c.start;
        if (c.clickX >= 0) HeadlessMouse(c.clickX, c.clickY, 1);
        // Queued in each case, so that a run whose click hit no button still ends, with the
        // starting value expected.
        HeadlessKeys("\x1b");
        EXPECT_NO_THROW(RunMenuCommand(33)) << c.what;
        EXPECT_EQ(settings.defaultEditor, c.expected) << c.what;
        EXPECT_EQ(buttonCount, 0) << c.what;
    }
}

TEST_F(SettingsDialogTest, SeekDialogCancelKeepsTheSettingsWhateverWasChanged) {
    settings.seekBase = 0;
    settings.seekOffset = 4096;
    // The press that chose the menu item is still down over "Hexadecimal": it must not count.
    Pass(195, 135, 1);
    // With the button still down and nothing more scripted, the dialog cannot leave and the
    // script's end throws. The offset still reads 4096 and not 1000, its hexadecimal form, so the
    // held press did not switch the base.
    EXPECT_THROW(RunSeekBaseDialog(), HeadlessScriptEnd);
    EXPECT_EQ(ShownOffset(), "      4096");

    HeadlessReset();
    Pass(195, 135, 1);
    // A pass with the button up ends the held press; the next press at the same spot is then a new
    // one and switches the base.
    Pass(300, 100, 0);
    Click(195, 135);
    Pass(400, 140, 1);  // the field takes the keys that follow while the button is still down
    HeadlessKeys("77\r");
    Pass(300, 100, 0);
    Pass(360, 180, 1);  // Cancel
    EXPECT_NO_THROW(RunMenuCommand(31));
    EXPECT_EQ(ShownOffset(), "    100077") << "4096 in hexadecimal, then 77 typed";
    // The screen already showed the new base and digits, so unchanged settings prove that Cancel
    // discards the edits.
    EXPECT_EQ(settings.seekBase, 0);
    EXPECT_EQ(settings.seekOffset, 4096u);
    EXPECT_EQ(buttonCount, 0);
}

TEST_F(SettingsDialogTest, SeekDialogOkStoresBaseAndOffsetWithinTheFieldsRange) {
    // seekBase holds 255 for hexadecimal and 0 for decimal.
    settings.seekBase = 255;
    settings.seekOffset = 0x10;
    Pass(300, 100, 0);
    Click(195, 115);   // Decimal: the same offset now shows as 16
    Pass(453, 151, 1);  // the field's last pixel
    // Two backspaces remove the 16. Nine digits then give 214748364; the closing 8 would make
    // 2147483648, so it is dropped and the number stays as it was.
    HeadlessKeys("\b\b2147483648\r");  // the last digit would pass 2147483647
    Pass(300, 100, 0);
    Pass(230, 180, 1);  // OK
    EXPECT_NO_THROW(RunSeekBaseDialog());
    EXPECT_EQ(settings.seekBase, 0);
    EXPECT_EQ(settings.seekOffset, 214748364u);
    EXPECT_EQ(ShownOffset(), " 214748364");
}

// Cancel clicked while the offset field is open is the field's press: Enter then keeps the dialog
// open with the typed offset. The same click with no field open cancels at once.
TEST_F(SettingsDialogTest, SeekDialogCancelClickedInTheFieldActsNowhere) {
    for (bool inField : {true, false}) {
        SCOPED_TRACE(inField ? "clicked in the field" : "no field open");
        HeadlessReset();
        settings.seekBase = 0;
        settings.seekOffset = 4096;
        Pass(300, 100, 0);
        if (inField) {
            Pass(400, 140, 1);
            HeadlessKeys("123");
        }
        HeadlessMouse(360, 180, 1);  // Cancel
        HeadlessMouse(360, 180, 0);
        if (inField) HeadlessKeys("\r");
        Pass(360, 180, 0);
        // A single reading instead of a Pass: the run with the field open uses it up and leaves
        // nothing pending, so the step count below tells a dialog that reached OK from one that
        // cancelled earlier.
        HeadlessMouse(230, 180, 1);  // OK, read by the buttons' poll
        EXPECT_NO_THROW(RunSeekBaseDialog());
        EXPECT_EQ(settings.seekOffset, inField ? 4096123u : 4096u);
        EXPECT_EQ(HeadlessPendingSteps() > 0, !inField) << "a cancel leaves OK unread";
    }
}

// Three sets that can be chosen, and three entries that must not be offered.
class CharacterSetDialogTest : public SettingsDialogTest {
protected:
    void SetUp() override {
        SettingsDialogTest::SetUp();
        // The setting still names cp437.cs although its file is gone, so a test can tell "nothing
        // chosen" from a choice of one of the three listed sets.
        std::filesystem::remove(dir / "cp437.cs");
        WriteSet("beta.cs", "Beta set", 2);
        // The leading blanks must not be shown: the list is expected to start with "Alpha".
        WriteSet("alpha.cs", "  Alpha set", 1);
        WriteSet("gamma.cs", "Gamma set", 3);
        WriteSet("a-name-too-long-x.cs", "Too long", 4);  // would not fit the 16-character setting
        WriteBytes(dir / "short.cs", std::vector<uint8_t>(100, 1));
        std::filesystem::create_directory(dir / "folder.cs");
        settings.charsetFile.Set("cp437.cs");
    }

    // The value depends on set and position, so glyphs from a wrong file or offset do not match.
    // It wraps at 256: set 2, position 32 gives 32 + 224 + 1 = 257, stored as 1.
    static uint8_t RegularByte(int set, size_t i) { return static_cast<uint8_t>(set * 16 + i * 7 + 1); }
    static uint8_t SoftenedByte(int set, size_t i) { return static_cast<uint8_t>(set * 16 + i * 5 + 3); }

    // Lays out a set file: description from byte 4, regular glyphs from 32, softened glyphs from
    // 8224. A description has 28 bytes before the glyphs overwrite it.
    void WriteSet(const std::string& name, const std::string& description, int set) {
        std::vector<uint8_t> bytes(8224 + kFontBytes, 0);
        std::copy(description.begin(), description.end(), bytes.begin() + 4);
        for (size_t i = 0; i < kFontBytes; i++) {
            bytes[32 + i] = RegularByte(set, i);
            bytes[8224 + i] = SoftenedByte(set, i);
        }
        WriteBytes(dir / name, bytes);
    }

    std::vector<uint8_t> EditorGlyphs() const { return {EditorFont(), EditorFont() + kFontBytes}; }
};

TEST_F(CharacterSetDialogTest, ThreeSetsListFromRow134InNameOrder) {
    HeadlessKeys("x");
    EXPECT_NO_THROW(RunMenuCommand(35));
    const uint32_t fg = 0xFFB4B4B4, bg = 0xFF404040;
    EXPECT_EQ(ScreenText(54, 134, 9, fg, bg), "Alpha set");
    EXPECT_EQ(ScreenText(54, 154, 8, fg, bg), "Beta set");
    EXPECT_EQ(ScreenText(54, 174, 9, fg, bg), "Gamma set");
    EXPECT_EQ(ScreenText(374, 134, 13, fg, bg), "Softened font");
    EXPECT_EQ(settings.charsetFile.Get(), "cp437.cs");
}

TEST_F(CharacterSetDialogTest, ClicksMapToTheirSettings) {
    struct Case {
        int x, y;
        bool heldFromMenu;  // no release before the press
        uint8_t startSoftened, startBlank;
        const char* file;
        uint8_t softened, blank;
    };
    // The clicks probe edges. List rows are 20 pixels high from y 134, so y 173 is row (173 - 134)
    // / 20 = 1, beta.cs, while 133 and 194 miss. Columns 32 to 49 hit and 50 misses. Option
    // starting values are the opposite of what a hit sets, so a hit shows.
    const Case cases[] = {
        {40, 134, false, 0, 0, "alpha.cs", 0, 0},
        {49, 173, false, 0, 0, "beta.cs", 0, 0},
        {32, 193, false, 0, 0, "gamma.cs", 0, 0},
        {40, 133, false, 0, 0, "cp437.cs", 0, 0},
        {40, 194, false, 0, 0, "cp437.cs", 0, 0},
        {50, 150, false, 0, 0, "cp437.cs", 0, 0},
        {352, 112, false, 255, 255, "cp437.cs", 0, 255},
        {369, 131, false, 255, 255, "cp437.cs", 0, 255},
        {360, 132, false, 0, 0, "cp437.cs", 255, 0},
        {360, 151, false, 0, 0, "cp437.cs", 255, 0},
        {360, 152, false, 0, 0, "cp437.cs", 0, 0},
        {360, 172, false, 255, 255, "cp437.cs", 255, 0},
        {360, 191, false, 255, 255, "cp437.cs", 255, 0},
        {360, 192, false, 0, 0, "cp437.cs", 0, 255},
        {360, 211, false, 0, 0, "cp437.cs", 0, 255},
        {370, 140, false, 0, 0, "cp437.cs", 0, 0},
        {360, 120, true, 255, 255, "cp437.cs", 255, 255},
    };
    for (const Case& c : cases) {
        HeadlessReset();
        settings.charsetFile.Set("cp437.cs");
        settings.softenedFont = c.startSoftened;
        settings.blankGlyphs = c.startBlank;
        if (!c.heldFromMenu) Pass(500, 100, 0);
        Click(c.x, c.y);
        HeadlessKeys("x");
        EXPECT_NO_THROW(RunCharacterSetDialog()) << c.x << "," << c.y;
        EXPECT_EQ(settings.charsetFile.Get(), c.file) << c.x << "," << c.y;
        EXPECT_EQ(settings.softenedFont, c.softened) << c.x << "," << c.y;
        EXPECT_EQ(settings.blankGlyphs, c.blank) << c.x << "," << c.y;
    }
}

TEST_F(CharacterSetDialogTest, LeavingReloadsTheChosenGlyphs) {
    settings.softenedFont = 0;
    settings.blankGlyphs = 0;
    Pass(500, 100, 0);
    Click(40, 160);   // beta.cs
    Click(360, 140);  // softened font
    Click(360, 200);  // null, space and nbsp blank
    Pass(540, 240, 1);  // OK
    EXPECT_NO_THROW(RunCharacterSetDialog());
    EXPECT_EQ(settings.charsetFile.Get(), "beta.cs");
    std::vector<uint8_t> expected(kFontBytes);
    for (size_t i = 0; i < kFontBytes; i++) expected[i] = SoftenedByte(2, i);
    // A glyph takes 32 bytes, so character 255 starts at byte 8160.
    for (int c : {0, 32, 255}) std::fill_n(expected.begin() + 32 * c, 32, 0);
    EXPECT_TRUE(EditorGlyphs() == expected) << "softened glyphs from offset 8224, three glyphs blank";

    // The reset leaves the settings alone, so beta.cs is still chosen. ESC keeps the clicked
    // options here, unlike Cancel in the seek dialog.
    HeadlessReset();
    Pass(500, 100, 0);
    Click(360, 120);  // regular font
    Click(360, 180);  // all chars different
    HeadlessKeys("\x1b");
    EXPECT_NO_THROW(RunCharacterSetDialog());
    for (size_t i = 0; i < kFontBytes; i++) expected[i] = RegularByte(2, i);
    EXPECT_TRUE(EditorGlyphs() == expected) << "regular glyphs from offset 32, none blank";
}

}  // namespace
