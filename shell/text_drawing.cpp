#include "shell/text_drawing.h"

#include <cstring>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/terminal_messages.h"

std::vector<uint8_t> fontBuffer;
const uint8_t* currentFont = nullptr;
uint32_t textPalette[4] = {};
GlyphRunParams glyphRun;

namespace {
// Byte offsets in the character set file: 32 + 8192 = 8224, so the second block follows the first
// directly.
constexpr uint64_t kRegularGlyphs = 32;
constexpr uint64_t kSoftenedGlyphs = 8224;
}  // namespace

const uint8_t* UiFont() { return fontBuffer.data(); }
const uint8_t* EditorFont() { return fontBuffer.data() + kFontBytes; }

// Builds two steps between the colours for smooth glyph edges, each channel by itself: with 255
// over 0 they are 85 and 170. Their alpha is forced to 0xFF, while fg and bg keep theirs.
void SetTextColours(uint32_t fg, uint32_t bg) {
    uint32_t mixed1 = 0xFF000000, mixed2 = 0xFF000000;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t f = (fg >> shift) & 0xFF, b = (bg >> shift) & 0xFF;
        mixed1 |= ((f + 2 * b) / 3) << shift;
        mixed2 |= ((2 * f + b) / 3) << shift;
    }
    textPalette[0] = bg;
    textPalette[1] = mixed1;
    textPalette[2] = mixed2;
    textPalette[3] = fg;
}

void DrawText(uint16_t x, uint16_t y, const std::string& text) {
    uint16_t n = static_cast<uint16_t>(text.size());
    // One clamp per call keeps a run inside the frame buffer; the glyph loop stays free of tests.
    if (n == 0 || !currentFont || x >= kScreenWidth || y + 16 > kScreenHeight) return;
    // Only whole glyphs count: 20 pixels left give 2.
    uint16_t fits = static_cast<uint16_t>((kScreenWidth - x) / 8);
    glyphRun.destination = FrameBuffer() + kScreenWidth * y + x;
    glyphRun.colours = textPalette;
    glyphRun.font = currentFont;
    glyphRun.text = reinterpret_cast<const uint8_t*>(text.data());
    glyphRun.count = n < fits ? n : fits;
    BlitGlyphRun();
}

void BlitGlyphRun() {
    // Two pixels at a time: each four bits of a glyph row pick a pair of the run's colours.
    const uint32_t* colours = glyphRun.colours;
    uint32_t pairs[16][2];
    for (int n = 0; n < 16; n++) {
        pairs[n][0] = colours[n & 3];
        pairs[n][1] = colours[n >> 2];
    }
    uint32_t* cell = glyphRun.destination;
    for (uint16_t i = 0; i < glyphRun.count; i++, cell += 8) {
        const uint8_t* g = glyphRun.font + 32 * glyphRun.text[i];
        uint32_t* row = cell;
        for (int r = 0; r < 16; r++, row += kScreenWidth) {
            const uint8_t low = g[2 * r], high = g[2 * r + 1];
            std::memcpy(row, pairs[low & 15], 8);
            std::memcpy(row + 2, pairs[low >> 4], 8);
            std::memcpy(row + 4, pairs[high & 15], 8);
            std::memcpy(row + 6, pairs[high >> 4], 8);
        }
    }
}

bool LoadEditorFont() {
    std::string path = programDir + TrimBlanks(settings.charsetFile.Get());
    // Asks for both glyph blocks, so either value of softenedFont finds its block whole.
    if (!FileExists(path) || FileLengthOf(path) < kCharsetFileBytes) return false;
    if (FileOpen(kShortOpenFile, path, FileMode::ReadOnly) != 0) return false;
    uint64_t from = settings.softenedFont ? kSoftenedGlyphs : kRegularGlyphs;
    size_t got = 0;
    int rc = FileRead(kShortOpenFile, from + 1, fontBuffer.data() + kFontBytes, kFontBytes, &got);
    FileClose(kShortOpenFile);
    if (rc != 0 || got != kFontBytes) return false;
    if (settings.blankGlyphs) BlankInvisibleGlyphs();
    return true;
}

void LoadFonts() {
    if (FileOpen(kShortOpenFile, programDir + "cp437.2bf", FileMode::ReadOnly) != 0) {
        StartupFailure({"File not found: cp437.2bf"});
    }
    FileClose(kShortOpenFile);
    fontBuffer.assign(2 * kFontBytes, 0);
    currentFont = fontBuffer.data();
    // A missing or short UI font leaves blank glyphs; the program still runs.
    if (FileOpen(kShortOpenFile, programDir + "system.2bf", FileMode::ReadOnly) == 0) {
        FileRead(kShortOpenFile, 1, fontBuffer.data(), kFontBytes, nullptr);
        FileClose(kShortOpenFile);
    }
    const std::string defaultSet = "cp437.cs";
    bool loaded = LoadEditorFont();
    // Skipped when the default set itself has just failed, since a second try would read the same
    // file.
    if (!loaded && TrimBlanks(settings.charsetFile.Get()) != defaultSet) {
        // A set the user once chose may be gone since: the default set still lets the program start.
        TerminalText("", kLightGrey, true);
        TerminalText("Character set '" + TrimBlanks(settings.charsetFile.Get()) + "' could not be loaded; using " +
                         defaultSet + ".",
                     kLightGrey, true);
        settings.charsetFile.Set(defaultSet);
        loaded = LoadEditorFont();
    }
    if (!loaded) {
        StartupFailure({"Error: could not load editor character set.",
                        "Try deleting the kavel.cfg file. If it still doesn't work, you",
                        "may need to reinstall!"});
    }
}

void BlankInvisibleGlyphs() {
    // Zero bits select textPalette[0], so these cells show plain background.
    for (int c : {0, 32, 255}) std::fill_n(fontBuffer.data() + kFontBytes + 32 * c, 32, 0);
}

void ReleaseFonts() {
    fontBuffer.clear();
    fontBuffer.shrink_to_fit();
    // With no font, DrawText returns before it touches the freed buffer.
    currentFont = nullptr;
}
