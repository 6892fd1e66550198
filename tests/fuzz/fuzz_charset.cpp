// Arbitrary bytes as an editor character set (*.cs): the font loader takes it only when it holds
// both glyph blocks, in either font and blanking choice, and the character set page lists it,
// chooses it and leaves with a usable set loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/settings.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"
#include "tests/fuzz/program_dir.h"

namespace {

void DrawEditorGlyphs() {
    std::string all(256, '\0');
    for (int c = 0; c < 256; c++) all[c] = static_cast<char>(c);
    currentFont = EditorFont();
    FrameLock lock;
    for (int row = 0; row < 4; row++) DrawText(0, static_cast<uint16_t>(16 * row), all.substr(64 * row, 64));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput("fuzz.cs", data, size);
    if (!PrepareFuzzShell()) std::abort();  // the default set is still there
    settings.charsetFile.Set("fuzz.cs");
    for (uint8_t softened : {0, 1}) {
        for (uint8_t blank : {0, 255}) {
            settings.softenedFont = softened;
            settings.blankGlyphs = blank;
            bool loaded = LoadEditorFont();
            if (loaded != (size >= kCharsetFileBytes)) std::abort();
            DrawEditorGlyphs();
        }
    }

    // The page lists cp437.cs and, when it can be used, fuzz.cs below it; a click on the second row
    // chooses whichever set is there, then a key leaves the page.
    settings.charsetFile.Set("cp437.cs");
    HeadlessMouse(40, 169, 0);
    HeadlessMouse(40, 169, 1);
    HeadlessMouse(40, 169, 0);
    HeadlessKeys("\r");
    try {
        RunCharacterSetDialog();
    } catch (const HeadlessScriptEnd&) {
        std::abort();
    }
    if (!LoadEditorFont()) std::abort();
    return 0;
}
