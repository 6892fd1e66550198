// File composition analysis of a whole file at the three widths, as the page counts it (on
// several threads when the file is large), beside a plain C byte histogram (four count tables
// taking turns, 8 bytes a step, 1 MiB reads) and beside the bare 1 MiB reads of the same file.
// Usage: bench_composition FILE [RUNS]
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench/bench_common.h"
#include "tools/composition_analysis.h"
#include "tools/composition_workers.h"

namespace {

// With `counts`, a byte histogram of the file; without, the reads alone.
uint64_t ReferenceHistogram(const char* path, uint64_t* counts) {
    int fd = open(path, O_RDONLY);
    if (fd < 0) return 0;
    static unsigned char buffer[1 << 20];
    uint32_t t[4][256] = {};
    uint64_t total = 0;
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) break;
        size_t i = 0, n = static_cast<size_t>(got);
        if (counts) {
            for (; i + 8 <= n; i += 8) {
                t[0][buffer[i]]++;
                t[1][buffer[i + 1]]++;
                t[2][buffer[i + 2]]++;
                t[3][buffer[i + 3]]++;
                t[0][buffer[i + 4]]++;
                t[1][buffer[i + 5]]++;
                t[2][buffer[i + 6]]++;
                t[3][buffer[i + 7]]++;
            }
            for (; i < n; i++) t[0][buffer[i]]++;
        }
        total += n;
    }
    close(fd);
    if (counts)
        for (int b = 0; b < 256; b++) counts[b] = uint64_t{t[0][b]} + t[1][b] + t[2][b] + t[3][b];
    return total;
}

// As the page counts: workers for a large range, looked at every 2 ms, else chunk by chunk.
void CountAsThePage(CompositionCount& count, uint64_t size) {
    StartCompositionCount(count, 1, static_cast<int64_t>(size));
    const int threads = CompositionThreads(count.rangeTotal);
    if (threads > 1) {
        CompositionWorkers workers(count, inputFile, threads);
        for (;;) {
            if (!workers.Collect(count)) {
                StartCompositionCount(count, 1, static_cast<int64_t>(size));
                break;
            }
            if (count.bytesRemaining <= 0) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    while (count.bytesRemaining > 0) CountCompositionChunk(count, inputFile);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = FileBenchRuns(argc, argv);
    if (runs == 0) return 2;
    if (!OpenInput(argv[1], "/tmp")) return 1;
    const uint64_t size = editState.fileSize;
    std::printf("composition counts on %d threads\n", CompositionThreads(static_cast<int64_t>(size)));

    // The references run in turn with each width, so that all see the machine alike.
    uint64_t reference[256] = {};
    static const char* const rows[] = {"composition, bytes", "composition, words", "composition, dwords"};
    double readSeconds = 1e30;
    for (uint8_t width = 0; width < 3; width++) {
        CompositionCount count;
        count.valueWidth = width;
        double seconds = 1e30, referenceSeconds = 1e30;
        for (int run = 0; run < runs; run++) {
            seconds = std::min(seconds, Seconds([&] { CountAsThePage(count, size); }));
            referenceSeconds = std::min(referenceSeconds, Seconds([&] { ReferenceHistogram(argv[1], reference); }));
            readSeconds = std::min(readSeconds, Seconds([&] { ReferenceHistogram(argv[1], nullptr); }));
        }
        if (width == 0)
            for (int b = 0; b < 256; b++)
                if (static_cast<uint64_t>(count.bins[b]) != reference[b]) std::fprintf(stderr, "bin %d differs\n", b);
        ReportTimes(rows[width], seconds, "C byte histogram", referenceSeconds, size);
        if (width == 0) ReportTimes("composition, bytes", seconds, "bare 1 MiB reads", readSeconds, size);
    }
    return 0;
}
