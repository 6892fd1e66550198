// Arbitrary bytes as icons.tga: the sheet is taken only with a size it can hold, and every icon
// draws from inside it (or as a plain box when the sheet was refused).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "tests/fuzz/program_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput("icons.tga", data, size);
    LoadIconSheet();
    if (IconSheetLoaded() &&
        iconSheet.pixels.size() != static_cast<size_t>(iconSheet.width) * static_cast<size_t>(iconSheet.height))
        std::abort();
    for (int icon = -1; icon <= kIconCount; icon++) DrawIcon(icon, (icon + 1) * 20, 100);
    DrawIcon(0, kScreenWidth - 5, kScreenHeight - 5);  // clipped at the screen's corner
    ReleaseIconSheet();
    return 0;
}
