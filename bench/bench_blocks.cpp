// Removes and inserts 1 KiB at 10% and 90% of a large file and copies a 64 MiB block,
// printing each time beside the time that cp takes for the whole file.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "views/block_operations.h"

namespace {

namespace fs = std::filesystem;
constexpr uint64_t kMiB = 1024 * 1024;

// Wall time, so it also counts waiting for the disk and, for cp, the child process. The steady
// clock does not jump when the system time is set.
double Seconds(const std::function<void()>& run) {
    auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void MakeFile(const fs::path& path, uint64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint32_t> chunk(kMiB / 4);
    // The start value of a xorshift generator must not be 0, or every word would be 0. The state
    // runs on from chunk to chunk, so the chunks differ.
    uint32_t x = 2463534242u;
    for (uint64_t done = 0; done < bytes; done += kMiB) {
        for (auto& w : chunk) w = (x ^= x << 13, x ^= x >> 17, x ^= x << 5);
        // The last chunk is cut to what is left: 2.5 MiB would be written as 1, 1 and 0.5 MiB.
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(std::min(kMiB, bytes - done)));
    }
}

// The ratio is our time over that of cp, so 0.50 means half as long as copying the whole file,
// whatever the size of the block.
void Report(const char* what, double seconds, double cpSeconds) {
    std::printf("%-28s %8.3f s   cp %6.3f s   ratio %6.2f\n", what, seconds, cpSeconds, seconds / cpSeconds);
}

bool Check(uint8_t rc, const char* what) {
    if (rc == kBlockDone) return true;
    std::fprintf(stderr, "%s failed with code %d\n", what, rc);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kavel-bench";
    const uint64_t size = (argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 256) * kMiB;
    fs::create_directories(dir / "prog");
    const fs::path data = dir / "data.bin", copy = dir / "cp.bin";
    MakeFile(data, size);

    const std::string cp = "cp '" + data.string() + "' '" + copy.string() + "'";
    double cpSeconds = 1e9;
    for (int i = 0; i < 3; i++) {
        cpSeconds = std::min(cpSeconds, Seconds([&] {
            if (std::system(cp.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
        }));
        // Deleted outside the timed part, so that each round of cp creates its target afresh
        // instead of overwriting one.
        fs::remove(copy);
    }

    // The slash is needed because file names are appended to programDir directly.
    programDir = (dir / "prog").string() + "/";
    inputPath = data.string();
    if (FileOpen(inputFile, inputPath, FileMode::ReadWrite) != 0) {
        std::fprintf(stderr, "cannot open %s\n", inputPath.c_str());
        return 1;
    }
    editState.writeEnabled = editState.fileWritable = kOn;
    editState.fileSize = FileLength(inputFile);
    // Comes after the flags and the size, since it is worked out from editState as it stands.
    editState.editableEnd = EditableEndFor(editState);
    std::printf("file %llu MiB in %s; cp of it (best of 3) %.3f s\n",
                static_cast<unsigned long long>(size / kMiB), dir.string().c_str(), cpSeconds);

    bool ok = true;
    for (int percent : {10, 90}) {
        // Positions count from 1, hence the + 1. With 256 MiB, 268435456 / 100 is 2684354, so 10%
        // gives 26843541. The block's end is inclusive: at + 1023 makes 1024 bytes.
        const uint64_t at = size / 100 * percent + 1;
        editState.blockStart = at;
        editState.blockEnd = at + 1023;
        ok = ok && Check(CopyBlock(), "copy");  // the 1 KiB that the insert puts back
        std::string name = "remove 1 KiB at " + std::to_string(percent) + "%";
        uint8_t rc = 0;
        Report(name.c_str(), Seconds([&] { rc = RemoveBlock(); }), cpSeconds);
        ok = ok && Check(rc, "remove");
        // The insert goes in at the cursor, so this puts the bytes back where the remove took them
        // out.
        editState.cursorPos = at;
        name = "insert 1 KiB at " + std::to_string(percent) + "%";
        Report(name.c_str(), Seconds([&] { rc = InsertBlock(); }), cpSeconds);
        // The pair must restore the length, which also lets the 90% round start from a file of the
        // expected size. Only the length is compared, not the contents.
        ok = ok && Check(rc, "insert") && FileLength(inputFile) == size;
    }
    editState.blockStart = 1;
    // Positions 1 to 67108864, both included, so the file should be at least 64 MiB long.
    editState.blockEnd = 64 * kMiB;
    uint8_t rc = 0;
    Report("copy a 64 MiB block", Seconds([&] { rc = CopyBlock(); }), cpSeconds);
    ok = ok && Check(rc, "copy");

    FileClose(inputFile);
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
