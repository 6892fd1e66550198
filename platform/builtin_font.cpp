// The second built-in 8x16 font, drawn transparent: only the set pixels of each glyph.
#include "platform/pixel_window.h"

namespace {
const uint8_t kBuiltinFont[4096] = {
#include "platform/builtin_font_glyphs.inc"
};
}

void DrawBuiltinText(int x, int y, const std::string& text, uint32_t colour) {
    FrameLock lock;
    uint32_t* fb = FrameBuffer();
    for (size_t i = 0; i < text.size(); i++) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes where char is signed.
        // With 16 bytes per glyph, byte 65 starts at 1040 and byte 255 at 4080, the last glyph in
        // the table.
        const uint8_t* glyph = kBuiltinFont + 16 * static_cast<uint8_t>(text[i]);
        int cx = x + 8 * static_cast<int>(i);
        for (int r = 0; r < 16; r++) {
            int py = y + r;
            if (py < 0 || py >= kScreenHeight) continue;
            for (int k = 0; k < 8; k++) {
                int px = cx + k;
                // Bit 7 is the leftmost column.
                if ((glyph[r] & (0x80 >> k)) && px >= 0 && px < kScreenWidth) fb[py * kScreenWidth + px] = colour;
            }
        }
    }
}
