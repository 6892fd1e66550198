// Arbitrary bytes as the UI font system.2bf: a short or long file still gives a whole font, and
// every glyph draws from inside it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/pixel_window.h"
#include "shell/text_drawing.h"
#include "tests/fuzz/program_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput("system.2bf", data, size);
    if (!PrepareFuzzShell()) std::abort();  // the UI font is never a reason to stop
    if (fontBuffer.size() != 2 * kFontBytes) std::abort();
    std::string all(256, '\0');
    for (int c = 0; c < 256; c++) all[c] = static_cast<char>(c);
    currentFont = UiFont();
    SetTextColours(0xFFFFFFFF, 0xFF000000);
    {
        FrameLock lock;
        for (int row = 0; row < 4; row++) DrawText(0, static_cast<uint16_t>(16 * row), all.substr(64 * row, 64));
        DrawText(kScreenWidth - 12, kScreenHeight - 16, all);  // cut at the right edge
    }
    return 0;
}
