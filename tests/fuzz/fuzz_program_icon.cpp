// Arbitrary bytes as kicon.tga, shown by the about and licence boxes: a file of another size draws
// as black, and a short one leaves the missing pixels black; neither reads past what it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/headless/headless.h"
#include "shell/info_boxes.h"
#include "tests/fuzz/program_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput("kicon.tga", data, size);
    if (!PrepareFuzzShell()) std::abort();
    HeadlessKeys("\r\x1b");
    try {
        ShowAboutBox();
        ShowLicenseBox();
    } catch (const HeadlessScriptEnd&) {
        std::abort();  // each box ends on its key
    }
    return 0;
}
