// 2-bit glyphs of 8x16 pixels drawn straight into the frame buffer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kFontBytes = 8192;
constexpr uint64_t kCharsetFileBytes = 8224 + kFontBytes;  // a character set holds both glyph blocks

struct GlyphRunParams {
    uint32_t* destination = nullptr;
    const uint32_t* colours = nullptr;
    const uint8_t* font = nullptr;
    const uint8_t* text = nullptr;
    uint16_t count = 0;
};

extern std::vector<uint8_t> fontBuffer;  // UI font, then the editor font
extern const uint8_t* currentFont;
extern uint32_t textPalette[4];
extern GlyphRunParams glyphRun;

const uint8_t* UiFont();
const uint8_t* EditorFont();

// Selects the UI font for a drawing sequence and gives the caller's font back when the
// sequence ends, however it is left; views call dialogs with their editor font selected.
class UiFontScope {
public:
    UiFontScope() : font_(currentFont) { currentFont = UiFont(); }
    ~UiFontScope() { currentFont = font_; }
    UiFontScope(const UiFontScope&) = delete;
    UiFontScope& operator=(const UiFontScope&) = delete;

private:
    const uint8_t* font_;
};

void SetTextColours(uint32_t fg, uint32_t bg);
void DrawText(uint16_t x, uint16_t y, const std::string& text);  // caller holds the frame lock
void BlitGlyphRun();
void LoadFonts();
void BlankInvisibleGlyphs();
bool LoadEditorFont();  // false when the character set file is missing or short
void ReleaseFonts();
