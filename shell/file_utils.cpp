#include "shell/file_utils.h"

#include <cstdio>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"

namespace {

constexpr uint32_t kLastTempNumber = 0x100000;
// Failed creations that left no file behind: the directory refuses new files.
constexpr int kRefusalsBeforeGivingUp = 32;
constexpr uint8_t kUnfitError = 255;  // for an error number that does not fit in a byte

std::string TempName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "x%X.tmp", n);
    return name;
}

// A failure must never read as 0, whatever the error number's low byte is.
uint8_t FailureCode(int error) { return error > 0 && error < 256 ? static_cast<uint8_t>(error) : kUnfitError; }

}  // namespace

uint8_t CopyFileRange(int16_t source, uint64_t start, uint64_t end, int16_t dest, uint64_t destPos, bool syncNext) {
    if (end < start) return 0;
    // One call: the platform copies in the kernel where it can, and a source that ends early fails it.
    int error = FileCopy(source, start, dest, destPos, end - start + 1, syncNext);
    return error == 0 ? 0 : FailureCode(error);
}

std::string FindFreeTempName() {
    for (uint32_t n = 0; n <= kLastTempNumber; n++) {
        std::string name = TempName(n);
        if (!FileExists(programDir + name)) return name;
    }
    return "";
}

std::string CreateFreeTempFile(int number) {
    int refusals = 0;
    for (uint32_t n = 0; n <= kLastTempNumber; n++) {
        std::string name = TempName(n);
        std::string path = programDir + name;
        if (FileExists(path)) continue;
        if (FileOpen(number, path, FileMode::CreateNew) == 0) return name;
        // Another copy of the program took the name first, or something that is not a file holds it.
        if (FileExists(path)) continue;
        if (++refusals >= kRefusalsBeforeGivingUp) return "";
    }
    return "";
}

std::string ReverseString(const std::string& bytes) { return std::string(bytes.rbegin(), bytes.rend()); }
