// Times the durable whole-file copies against `cp FILE COPY && sync COPY` in the same run:
// making the backup, restoring it, and inserting 1 KiB at 10% (which copies the tail twice,
// so its reference is cp and sync of that tail).
// Usage: bench_copies DIR [MiB, default 1024] [rows: make restore insert, default all]
// The insert works on a file a quarter of the size. A sync makes single runs noisy, so each row
// alternates reference and program for five rounds and reports the medians.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_common.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "views/backup.h"
#include "views/blocks/block_operations.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRounds = 5;

// Test files are synced, so that no writeback of them falls into a timed step.
bool SyncFile(const fs::path& path) {
    int n = FreeFileNumber();
    bool ok = n != 0 && FileOpen(n, path.string(), FileMode::ReadOnly) == 0 && FileSync(n) == 0;
    if (n != 0 && FileIsOpen(n)) FileClose(n);
    return ok;
}

bool MakeFile(const fs::path& path, uint64_t bytes) { return WriteNoiseFile(path, bytes) && SyncFile(path); }

bool CopyAndSync(const fs::path& from, const fs::path& to) {
    bool ok = std::system(("cp " + Quoted(from.string()) + " " + Quoted(to.string()) + " && sync " +
                           Quoted(to.string())).c_str()) == 0;
    fs::remove(to);
    return ok;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// `prepare` runs untimed before each timed `run`; the reference copies `refSource`.
bool Row(const std::string& name, uint64_t bytes, const fs::path& refSource, const fs::path& refCopy,
         const std::function<bool()>& prepare, const std::function<bool()>& run) {
    std::vector<double> ours, reference;
    bool ok = true;
    for (int round = 0; round < kRounds && ok; round++) {
        reference.push_back(Seconds([&] { ok = CopyAndSync(refSource, refCopy) && ok; }));
        ok = prepare() && ok;
        ours.push_back(Seconds([&] { ok = run() && ok; }));
    }
    if (!ok) {
        std::fprintf(stderr, "%s failed\n", name.c_str());
        return false;
    }
    ReportTimes(name.c_str(), Median(ours), "cp + sync (median of 5)", Median(reference), bytes);
    std::fflush(stdout);
    return true;
}

bool OpenForEditing(const fs::path& path) {
    if (FileIsOpen(inputFile)) FileClose(inputFile);
    inputPath = path.string();
    if (FileOpen(inputFile, inputPath, FileMode::ReadWrite) != 0) return false;
    editState = EditState{};
    editState.writeEnabled = editState.fileWritable = kOn;
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
    return true;
}

bool Wanted(int argc, char** argv, const char* row) {
    if (argc <= 3) return true;
    for (int i = 3; i < argc; i++)
        if (std::string(argv[i]) == row) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path() / "kavel-bench-copies";
    const uint64_t mib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1024;
    const uint64_t size = mib * kMiB;
    fs::create_directories(dir / "prog");
    programDir = (dir / "prog").string() + "/";
    const fs::path data = dir / "data.bin", copy = dir / "cp.bin";
    bool ok = true;

    if (Wanted(argc, argv, "make") || Wanted(argc, argv, "restore")) {
        ok = MakeFile(data, size) && OpenForEditing(data);
        const std::string sizeText = std::to_string(mib) + " MiB";
        if (ok && Wanted(argc, argv, "make"))
            ok = Row("backup make, " + sizeText, size, data, copy, [] { return true; }, [] {
                bool made = MakeBackup() == kBackupDone;
                DeleteBackup();
                return made;
            });
        if (ok && Wanted(argc, argv, "restore"))
            ok = Row("backup restore, " + sizeText, size, data, copy, [] { return MakeBackup() == kBackupDone; },
                     [] { return RestoreBackup() == kBackupDone; });
        FileClose(inputFile);
        fs::remove(data);
    }

    if (ok && Wanted(argc, argv, "insert")) {
        const uint64_t insertSize = size / 4, at = insertSize / 10 + 1;
        const fs::path tail = dir / "tail.bin";
        ok = MakeFile(data, insertSize) && OpenForEditing(data);
        if (ok) {
            // The reference copies exactly the bytes that the insert moves.
            std::ifstream in(data, std::ios::binary);
            std::ofstream out(tail, std::ios::binary | std::ios::trunc);
            in.seekg(static_cast<std::streamoff>(at - 1));
            out << in.rdbuf();
            out.close();
            ok = out && SyncFile(tail);
        }
        editState.blockStart = at;
        editState.blockEnd = at + 1023;
        ok = ok && CopyBlock() == kBlockDone;
        const std::string row = "insert 1 KiB at 10% of " + std::to_string(insertSize / kMiB) + " MiB";
        auto atTenPercent = [at] {
            editState.cursorPos = at;
            return true;
        };
        if (ok) ok = Row(row, insertSize - at + 1, tail, copy, atTenPercent, [] { return InsertBlock() == kBlockDone; });
        FileClose(inputFile);
        fs::remove(tail);
    }

    fs::remove_all(dir);
    return ok ? 0 : 1;
}
