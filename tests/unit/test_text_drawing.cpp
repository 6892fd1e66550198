#include <algorithm>
#include <random>
#include <string>

#include "platform/headless/headless.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

struct PaletteCase {
    uint32_t fg, bg, mix1, mix2;
};

// Entry 1 lies a third of the way from background to foreground and entry 2 two thirds, each
// channel rounded down: (200 + 2 * 64) / 3 = 109 and (2 * 200 + 64) / 3 = 154. Both mixes get
// alpha FF whatever the inputs have.
TEST(SetTextColours, MixesEachChannelAndKeepsTheOuterAlphas) {
    const PaletteCase cases[] = {
        {0xFFC8C8C8, 0xFF404040, 0xFF6D6D6D, 0xFF9A9A9A},  // 200 and 64 give 109 and 154
        {0x00000000, 0x00000000, 0xFF000000, 0xFF000000},  // black on black: only alpha differs
        {0xFFFF0000, 0x000000FF, 0xFF5500AA, 0xFFAA0055},
        {0x80010203, 0x40030201, 0xFF020201, 0xFF010202},
    };
    for (const PaletteCase& c : cases) {
        SetTextColours(c.fg, c.bg);
        EXPECT_EQ(textPalette[0], c.bg);
        EXPECT_EQ(textPalette[1], c.mix1) << std::hex << c.fg;
        EXPECT_EQ(textPalette[2], c.mix2) << std::hex << c.fg;
        EXPECT_EQ(textPalette[3], c.fg);
    }
}

class GlyphTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeadlessReset();
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
        font.assign(8192, 0);
        currentFont = font.data();
        SetTextColours(0xFF0000FF, 0xFF00FF00);
    }
    void SetRows(int glyph, uint16_t row) {
        // A row is 16 bits stored low byte first, two bits per pixel: 0x5555 gives all 8 pixels
        // index 1, 0xFFFF index 3.
        for (int r = 0; r < 16; r++) {
            font[32 * glyph + 2 * r] = row & 0xFF;
            font[32 * glyph + 2 * r + 1] = row >> 8;
        }
    }
    int Touched() const {
        return static_cast<int>(std::count_if(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight,
                                              [](uint32_t p) { return p != kUntouched; }));
    }
    // The fixture's palette has alpha FF throughout, so no drawn pixel can equal this value and
    // escape Touched().
    static constexpr uint32_t kUntouched = 0x12345678;
    std::vector<uint8_t> font;
};

TEST_F(GlyphTest, EveryPixelOfTheCellTakesItsPaletteColour) {
    SetRows('A', 0x5555);
    SetRows('B', 0xFFFF);
    DrawText(8, 32, "AB");
    for (int y = 32; y < 48; y++) {
        for (int x = 8; x < 16; x++) EXPECT_EQ(ReadPixel(x, y), textPalette[1]);
        for (int x = 16; x < 24; x++) EXPECT_EQ(ReadPixel(x, y), textPalette[3]);
    }
    EXPECT_EQ(Touched(), 256);
}

TEST_F(GlyphTest, LowBitsAreTheLeftmostPixel) {
    font[32 * 'x' + 2 * 5] = 0x03;         // row 5, pixel 0 foreground
    font[32 * 'x' + 2 * 9 + 1] = 0x80;     // row 9, pixel 7 index 2
    DrawText(100, 200, "x");
    EXPECT_EQ(ReadPixel(100, 205), textPalette[3]);
    EXPECT_EQ(ReadPixel(107, 209), textPalette[2]);
    EXPECT_EQ(ReadPixel(101, 205), textPalette[0]);
    EXPECT_EQ(ReadPixel(99, 205), kUntouched);
    EXPECT_EQ(ReadPixel(108, 209), kUntouched);
    EXPECT_EQ(Touched(), 128);
}

// Every pixel of random glyphs takes the colour its two bits pick, for every palette entry
// at every place of a row.
TEST_F(GlyphTest, RandomGlyphsTakeTheColoursTheirBitsPick) {
    std::mt19937 gen(5);
    for (uint8_t& b : font) b = static_cast<uint8_t>(gen());
    std::string text;
    for (int i = 0; i < 80; i++) text += static_cast<char>(gen());
    SetTextColours(0xFF102030, 0xFFC0B0A0);
    DrawText(40, 100, text);
    for (size_t i = 0; i < text.size(); i++) {
        const uint8_t* g = font.data() + 32 * static_cast<uint8_t>(text[i]);
        const int x0 = 40 + 8 * static_cast<int>(i);
        if (x0 >= kScreenWidth) break;
        for (int r = 0; r < 16; r++) {
            const unsigned w = g[2 * r] | g[2 * r + 1] << 8;
            for (int k = 0; k < 8; k++)
                ASSERT_EQ(ReadPixel(x0 + k, 100 + r), textPalette[(w >> (2 * k)) & 3]) << i << " " << r << " " << k;
        }
    }
    EXPECT_EQ(Touched(), 75 * 128);  // the cells that fit from x 40
}

TEST_F(GlyphTest, EmptyTextAndRunsOffTheScreenStayInside) {
    DrawText(0, 0, "");
    EXPECT_EQ(Touched(), 0);
    // The cells at x 624 and 632 end exactly at the right and bottom edges. The count then has to
    // stay at 256, so a cell that does not fit whole is skipped, not clipped.
    DrawText(624, 464, "abcdef");  // two cells fit
    EXPECT_EQ(Touched(), 256);
    DrawText(0, 470, "a");         // would cross the bottom edge
    DrawText(640, 0, "a");
    EXPECT_EQ(Touched(), 256);
}

class FontLoadTest : public ProgramDirTest {};

TEST_F(FontLoadTest, CharacterSetGivesRegularOrSoftenedGlyphsAndBlanksThree) {
    std::vector<uint8_t> cs(16416, 0);
    // After 32 leading bytes come 8192 bytes of regular glyphs and 8192 of softened ones; the fill
    // value tells which half was loaded.
    std::fill(cs.begin() + 32, cs.begin() + 8224, 0x11);
    std::fill(cs.begin() + 8224, cs.end(), 0x22);
    WriteBytes(dir / "test.cs", cs);
    SetDefaultSettings();
    settings.charsetFile.Set("test.cs");
    const struct {
        uint8_t softened, blank, expected;
    } cases[] = {{0, 0, 0x11}, {1, 0, 0x22}, {1, 255, 0x22}};
    for (const auto& c : cases) {
        settings.softenedFont = c.softened;
        settings.blankGlyphs = c.blank;
        LoadFonts();
        EXPECT_EQ(EditorFont()[32 * 'A'], c.expected);
        for (int glyph : {0, 32, 255}) EXPECT_EQ(EditorFont()[32 * glyph + 7], c.blank ? 0 : c.expected);
        EXPECT_EQ(UiFont()[0], ReadBytes(dir / "system.2bf")[0]);
        EXPECT_EQ(currentFont, UiFont());
    }
}

}  // namespace
