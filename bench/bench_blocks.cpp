// Removes and inserts 1 KiB at 10% and 90% of a large file, each beside cp and sync of a file as
// long as the tail the edit moves, run after run in turn, and copies a 64 MiB block. An edit's clock
// stops when it has returned: its file is synced and its record has ended its part. Every figure is
// min / median / max over the runs; the ratio is taken run by run.
// Usage: bench_blocks [dir] [MiB] [runs]
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/recovery/edit_record.h"
#include "views/blocks/block_operations.h"

namespace {

namespace fs = std::filesystem;

struct Spread {
    double min, median, max;
};

Spread Of(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return {v.front(), v[v.size() / 2], v.back()};
}

struct Row {
    std::string name;
    std::vector<double> seconds, reference, ratio;
};

void Print(const Row& r) {
    const Spread s = Of(r.seconds), ref = Of(r.reference), q = Of(r.ratio);
    std::printf("%-22s %6.3f / %6.3f / %6.3f s | cp+sync of the tail %6.3f / %6.3f / %6.3f s | ratio %5.2f / %5.2f / %5.2f\n",
                r.name.c_str(), s.min, s.median, s.max, ref.min, ref.median, ref.max, q.min, q.median, q.max);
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
    const int runs = std::max(1, argc > 3 ? std::atoi(argv[3]) : 5);
    fs::create_directories(dir / "prog");
    const fs::path data = dir / "data.bin", copy = dir / "cp.bin";
    WriteNoiseFile(data, size);

    programDir = (dir / "prog").string() + "/";
    inputPath = data.string();
    if (FileOpen(inputFile, inputPath, FileMode::ReadWrite) != 0) {
        std::fprintf(stderr, "cannot open %s\n", inputPath.c_str());
        return 1;
    }
    editState.writeEnabled = editState.fileWritable = kOn;
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
    std::printf("file %llu MiB in %s, %d runs\n", static_cast<unsigned long long>(size / kMiB), dir.string().c_str(), runs);

    const int percents[] = {10, 90};
    std::vector<Row> rows;
    std::vector<fs::path> tails;
    for (int percent : percents) {
        const uint64_t at = size / 100 * percent + 1;
        tails.push_back(dir / ("tail" + std::to_string(percent) + ".bin"));
        WriteNoiseFile(tails.back(), size - (at - 1));
        rows.push_back({"remove 1 KiB at " + std::to_string(percent) + "%", {}, {}, {}});
        rows.push_back({"insert 1 KiB at " + std::to_string(percent) + "%", {}, {}, {}});
    }
    auto reference = [&](const fs::path& tail) {
        const std::string command = "cp " + Quoted(tail.string()) + " " + Quoted(copy.string()) + " && sync " + Quoted(copy.string());
        const double seconds = Seconds([&] {
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "cp failed\n");
        });
        fs::remove(copy);
        return seconds;
    };

    bool ok = true;
    for (int run = 0; run < runs && ok; run++) {
        for (size_t i = 0; i < 2 && ok; i++) {
            const uint64_t at = size / 100 * percents[i] + 1;
            editState.blockStart = at;
            editState.blockEnd = at + 1023;
            ok = Check(CopyBlock(), "copy");  // the 1 KiB that the insert puts back
            uint8_t rc = 0;
            Row& remove = rows[2 * i];
            remove.reference.push_back(reference(tails[i]));
            remove.seconds.push_back(Seconds([&] { rc = RemoveBlock(); }));
            remove.ratio.push_back(remove.seconds.back() / remove.reference.back());
            ok = ok && Check(rc, "remove");
            editState.cursorPos = at;
            Row& insert = rows[2 * i + 1];
            insert.reference.push_back(reference(tails[i]));
            insert.seconds.push_back(Seconds([&] { rc = InsertBlock(); }));
            insert.ratio.push_back(insert.seconds.back() / insert.reference.back());
            ok = ok && Check(rc, "insert") && FileLength(inputFile) == size;
        }
    }
    if (ok)
        for (const Row& r : rows) Print(r);

    editState.blockStart = 1;
    editState.blockEnd = 64 * kMiB;
    uint8_t rc = 0;
    const double copySeconds = Seconds([&] { rc = CopyBlock(); });
    std::printf("%-22s %6.3f s\n", "copy a 64 MiB block", copySeconds);
    ok = ok && Check(rc, "copy");
    // The record that the last edit left for the next one goes when the program ends.
    std::printf("%-22s %6.3f s\n", "record freed at exit", Seconds([] { ReleaseSpareRecord(); }));

    FileClose(inputFile);
    fs::remove_all(dir);
    return ok ? 0 : 1;
}
