#include "shell/file_utils.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"

namespace {

constexpr uint32_t kLastTempNumber = 0x100000;
// Failed creations that left no file behind: the directory refuses new files.
constexpr int kRefusalsBeforeGivingUp = 32;
constexpr uint8_t kShortRead = 255;

std::string TempName(uint32_t n, char prefix = 'x') {
    char name[16];
    std::snprintf(name, sizeof name, "%c%X.tmp", prefix, n);
    return name;
}

// A failure must never read as 0, whatever the error number's low byte is.
uint8_t FailureCode(int error) { return error > 0 && error < 256 ? static_cast<uint8_t>(error) : kShortRead; }

}  // namespace

uint8_t CopyFileRange(int16_t source, uint64_t start, uint64_t end, int16_t dest, uint64_t destPos) {
    if (end < start) return 0;
    std::vector<uint8_t> chunk(kCopyChunk);
    uint64_t left = end - start + 1;
    uint64_t from = start;
    uint64_t to = destPos;
    while (left > 0) {
        size_t n = static_cast<size_t>(std::min(left, kCopyChunk));
        size_t got = 0;
        int error = FileRead(source, from, chunk.data(), n, &got);
        // A source that ends early would otherwise put zero bytes in place of data.
        if (error != 0 || got != n) return FailureCode(error);
        error = FileWrite(dest, to, chunk.data(), n);
        if (error != 0) return FailureCode(error);
        left -= n;
        from += n;
        to += n;
    }
    return 0;
}

std::string FindFreeTempName() {
    for (uint32_t n = 0; n <= kLastTempNumber; n++) {
        std::string name = TempName(n);
        if (!FileExists(programDir + name)) return name;
    }
    return "";
}

std::string CreateFreeTempFile(int number, char prefix) {
    int refusals = 0;
    for (uint32_t n = 0; n <= kLastTempNumber; n++) {
        std::string name = TempName(n, prefix);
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
