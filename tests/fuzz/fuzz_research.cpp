// Arbitrary bytes as research.dat: a research that names the open file is counted, any other is
// replaced by a new, empty research for the open file; nothing is read past the file's end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/headless/headless.h"
#include "shell/edit_state.h"
#include "shell/number_text.h"
#include "tools/format_research.h"
#include "tests/fuzz/program_dir.h"

namespace {

const std::string kNameRecord = std::string("\x08") + "data.bin";

std::string ReadWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t opened[] = {1, 2, 3};
    inputPath = WriteFuzzInput("data.bin", opened, sizeof opened);
    const std::string path = WriteFuzzInput("research.dat", data, size);
    editState = EditState{};
    editState.fileName.Set("data.bin");

    const std::string before(reinterpret_cast<const char*>(data), size);
    const bool named = before.compare(0, kNameRecord.size(), kNameRecord) == 0;
    const ResearchStatus status = CheckFormatResearch();
    const uint64_t expected = named ? CountPossibilities(size) : 0;
    if (status.writeFailed || status.message != "Research in process, with " + FormatUnsigned(expected) +
                                                     " possibilities")
        std::abort();
    if (ReadWhole(path) != (named ? before : kNameRecord)) std::abort();

    if (!PrepareFuzzShell()) std::abort();
    editState.fileName.Set("data.bin");
    HeadlessKeys("\r");
    try {
        RunFormatResearch();
    } catch (const HeadlessScriptEnd&) {
        std::abort();
    }
    return 0;
}
