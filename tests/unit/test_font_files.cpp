// The shipped font files: sizes, blank and non-blank glyphs, and the properties that the
// screen reader of the tests relies on (printable ASCII glyphs tell apart).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> ReadDataFile(const std::string& name) {
    std::ifstream in(std::string(KAVEL_DATA_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<unsigned char> Glyph(const std::vector<unsigned char>& font, size_t offset, int code) {
    auto start = font.begin() + static_cast<std::ptrdiff_t>(offset + 32 * code);
    return {start, start + 32};
}

bool IsBlank(const std::vector<unsigned char>& glyph) {
    return std::all_of(glyph.begin(), glyph.end(), [](unsigned char b) { return b == 0; });
}

}  // namespace

TEST(FontFiles, HaveTheirSizes) {
    EXPECT_EQ(ReadDataFile("system.2bf").size(), 8192u);
    EXPECT_EQ(ReadDataFile("cp437.2bf").size(), 8192u);
    EXPECT_EQ(ReadDataFile("cp437.cs").size(), 16416u);
}

TEST(FontFiles, UiFontIsBlankOnlyAtNullSpaceAndFF) {
    auto font = ReadDataFile("system.2bf");
    ASSERT_EQ(font.size(), 8192u);
    for (int c = 0; c < 256; c++) {
        bool blank = c == 0x00 || c == 0x20 || c == 0xFF;
        EXPECT_EQ(IsBlank(Glyph(font, 0, c)), blank) << "glyph " << c;
    }
}

TEST(FontFiles, PrintableAsciiGlyphsAreDistinct) {
    auto font = ReadDataFile("system.2bf");
    ASSERT_EQ(font.size(), 8192u);
    for (int a = 0x20; a < 0x7F; a++)
        for (int b = a + 1; b < 0x7F; b++)
            EXPECT_NE(Glyph(font, 0, a), Glyph(font, 0, b)) << "glyphs " << a << " and " << b;
}

TEST(FontFiles, CharacterSetHasDescriptionAndTwoGlyphSets) {
    auto set = ReadDataFile("cp437.cs");
    ASSERT_EQ(set.size(), 16416u);
    for (size_t i = 4; i < 32; i++) EXPECT_TRUE(set[i] >= 0x20 && set[i] < 0x7F) << "byte " << i;
    EXPECT_NE(set[4], ' ');

    int softened = 0;
    for (int c = 0; c < 256; c++) {
        auto regular = Glyph(set, 32, c);
        // The regular set is two-tone: every pixel is index 0 or 3.
        bool twoTone = true;
        for (unsigned char b : regular)
            for (int k = 0; k < 8; k += 2) twoTone = twoTone && ((b >> k) & 3) % 3 == 0;
        EXPECT_TRUE(twoTone) << "glyph " << c;
        if (regular != Glyph(set, 8224, c)) softened++;
    }
    // Most glyphs with a slant or a curve differ in the softened set.
    EXPECT_GT(softened, 100);
}
