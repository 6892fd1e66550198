// The block finder looking for a copy of a block that the file holds nowhere else, and the
// comparison of the whole file (as the block) with the copy buffer holding the same bytes.
// Usage: bench_block_search FILE [RUNS]
#include <climits>
#include <filesystem>

#include "bench/bench_common.h"
#include "platform/headless/headless.h"
#include "tools/block_finder.h"
#include "views/blocks/block_operations.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
    const int runs = FileBenchRuns(argc, argv);
    if (runs == 0) return 2;
    const fs::path file = fs::absolute(argv[1]);
    // The copy buffer lives in the program directory: one beside the file, so that a hard link
    // can stand for a copy of it.
    const fs::path dir = file.parent_path() / "bench-program";
    fs::create_directories(dir);
    if (!OpenInput(file.string(), dir.string())) return 1;
    const uint64_t size = editState.fileSize;
    HeadlessSetIdleLimit(INT_MAX);  // the work polls the input; here nobody types

    editState.blockStart = 1;
    editState.blockEnd = 64;
    int64_t found = 0;
    const double findSeconds = BestSeconds(runs, [&] { found = FindBlockCopy(1, false); });
    if (found != 0) std::fprintf(stderr, "a copy of the block was found at %lld\n", static_cast<long long>(found));
    ReportRate("block finder, no copy", findSeconds, size);

    const int number = FreeFileNumber();
    if (number == 0 || OpenCopyBufferForWriting(number) != 0) {
        std::fprintf(stderr, "cannot make the copy buffer in %s\n", dir.c_str());
        return 1;
    }
    FileClose(number);
    const fs::path buffer = dir / ("b" + [] {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", copyBufferId);
        return std::string(hex);
    }() + ".tmp");
    fs::remove(buffer);
    fs::create_hard_link(file, buffer);
    editState.blockEnd = size;
    uint8_t rc = 0;
    const double compareSeconds = BestSeconds(runs, [&] {
        ScriptStep wait;
        wait.kind = ScriptStep::Idle;
        wait.polls = 1000;  // no key during the progress updates; then one for the report
        HeadlessScript({wait});
        HeadlessKeys("\r");
        rc = CompareBlock();
    });
    fs::remove(buffer);
    fs::remove(dir);
    if (rc != kBlockDone) std::fprintf(stderr, "the comparison ended with code %d\n", rc);
    ReportRate("block comparison, identical", compareSeconds, size);
    return 0;
}
