#include "tools/composition_workers.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/pixel_window.h"

namespace {

constexpr int kMostThreads = 8;
// Below this a range is counted on the page's own thread.
constexpr int64_t kThreadedRange = int64_t{16} << 20;

}  // namespace

int CompositionThreads(int64_t bytes) {
    if (bytes < kThreadedRange) return 1;
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMostThreads);
}

struct CompositionWorkers::Shared {
    int file = 0;
    uint8_t valueWidth = 0;
    uint32_t cursorValue = 0;
    uint64_t start = 0;      // 1-based position of the range's first byte
    int64_t rangeTotal = 0;  // its bytes
    int64_t chunk = 0;       // value starts per chunk
    int64_t chunks = 0;
    std::atomic<int64_t> nextChunk{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> cutShort{false};

    std::mutex lock;  // guards the total below
    int64_t bins[256] = {};
    int64_t cursorValueCount = 0;
    int64_t counted = 0;  // value starts counted
    int64_t starts = 0;   // value starts in the range

    std::vector<std::thread> threads;

    // Chunk k holds the values that start at offsets k * chunk .. (k + 1) * chunk - 1 of the range,
    // and the size - 1 bytes after them that its last values reach into.
    void Work() {
        const int64_t overlap = ValueSize(valueWidth) - 1;
        std::vector<uint8_t> buffer(static_cast<size_t>(chunk + overlap));
        CompositionCount part;
        part.valueWidth = valueWidth;
        part.cursorValue = cursorValue;
        while (!stop.load(std::memory_order_relaxed)) {
            const int64_t k = nextChunk.fetch_add(1);
            if (k >= chunks) return;
            const int64_t offset = k * chunk;
            const size_t n = static_cast<size_t>(std::min(chunk + overlap, rangeTotal - offset));
            size_t got = 0;
            const int rc = FileReadAt(file, start + static_cast<uint64_t>(offset), buffer.data(), n, &got);
            if (rc != 0 || got < n) {
                cutShort = true;
                return;
            }
            StartCompositionCount(part, 0, 0);
            CountCompositionValues(part, buffer.data(), n);
            const std::lock_guard<std::mutex> hold(lock);
            for (int b = 0; b < 256; b++) bins[b] += part.bins[b];
            cursorValueCount += part.cursorValueCount;
            counted += static_cast<int64_t>(n) - overlap;
        }
    }
};

CompositionWorkers::CompositionWorkers(const CompositionCount& count, int file, int threads, uint32_t chunk)
    : shared_(std::make_unique<Shared>()) {
    Shared& s = *shared_;
    s.file = file;
    s.valueWidth = count.valueWidth;
    s.cursorValue = count.cursorValue;
    s.start = count.readPosition;
    s.rangeTotal = count.bytesRemaining;
    s.starts = std::max<int64_t>(s.rangeTotal - (ValueSize(count.valueWidth) - 1), 0);
    s.chunk = std::max<int64_t>(chunk, 1);
    s.chunks = (s.starts + s.chunk - 1) / s.chunk;
    // Position 0 reads nothing; the count in order says so.
    if (s.start == 0) s.cutShort = true;
    for (int t = 0; t < std::max(threads, 1) && !s.cutShort; t++) {
        try {
            s.threads.emplace_back([&s] { s.Work(); });
        } catch (...) {
            // The threads already started do all the chunks; without any, the page counts them.
            if (s.threads.empty()) s.cutShort = true;
            break;
        }
    }
}

CompositionWorkers::~CompositionWorkers() {
    shared_->stop = true;
    for (std::thread& t : shared_->threads) t.join();
}

bool CompositionWorkers::Collect(CompositionCount& count) {
    Shared& s = *shared_;
    if (s.cutShort) return false;
    const std::lock_guard<std::mutex> hold(s.lock);
    std::copy(std::begin(s.bins), std::end(s.bins), std::begin(count.bins));
    count.cursorValueCount = s.cursorValueCount;
    count.binMax = *std::max_element(std::begin(s.bins), std::end(s.bins));
    count.bytesRemaining = s.counted >= s.starts ? 0 : s.rangeTotal - s.counted;
    return true;
}
