/*
 * Recognises text on a drawn screen by comparing each 8x16 cell, pixel by pixel, with the glyphs
 * of a font until one fits. The loader supplies 256 glyphs of 32 bytes, or an empty vector when
 * the file is too short, which the reader answers with '?' for the whole string. Four shades are
 * built from the two colours and must match exactly.
 */
#include "tests/support/screen_reader.h"

#include <fstream>
#include <iterator>

std::vector<uint8_t> LoadFontFile(const std::string& path, size_t offset) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (all.size() < offset + 8192) return {};
    return std::vector<uint8_t>(all.begin() + offset, all.begin() + offset + 8192);
}

// Blends each 8-bit channel in thirds, rounding down: 0xB4 over 0x40 with fgParts 1 gives (180 + 2
// * 64) / 3 = 102.
static uint32_t Mix(uint32_t fg, uint32_t bg, int fgParts) {
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t f = (fg >> shift) & 0xFF, b = (bg >> shift) & 0xFF;
        out |= ((f * fgParts + b * (3 - fgParts)) / 3) << shift;
    }
    return out;
}

static bool CellMatches(const uint32_t* pixels, int stride, int x, int y, const uint8_t* glyph,
                        const uint32_t palette[4]) {
    for (int r = 0; r < 16; r++) {
        // A row is two bytes, low byte first, with the leftmost pixel in the lowest two bits.
        unsigned row = glyph[2 * r] | (glyph[2 * r + 1] << 8);
        for (int k = 0; k < 8; k++) {
            uint32_t want = palette[(row >> (2 * k)) & 3] & 0xFFFFFF;
            if ((pixels[(y + r) * stride + x + k] & 0xFFFFFF) != want) return false;
        }
    }
    return true;
}

std::string ReadCells(const uint32_t* pixels, int stride, int x, int y, int count,
                      uint32_t fg, uint32_t bg, const std::vector<uint8_t>& font) {
    const uint32_t palette[4] = {bg, Mix(fg, bg, 1), Mix(fg, bg, 2), fg};
    std::string text;
    if (font.size() < 8192) return std::string(count, '?');
    for (int i = 0; i < count; i++) {
        char found = '?';
        // Printable ASCII first, so a blank cell reads as ' ' rather than 0x00.
        for (int pass = 0; pass < 2 && found == '?'; pass++) {
            for (int c = 0; c < 256; c++) {
                bool printable = c >= 32 && c < 127;
                if (printable != (pass == 0)) continue;
                if (CellMatches(pixels, stride, x + 8 * i, y, font.data() + 32 * c, palette)) {
                    found = static_cast<char>(c);
                    break;
                }
            }
        }
        text += found;
    }
    return text;
}
