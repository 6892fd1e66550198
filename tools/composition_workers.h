// Counting one composition range on several threads. Workers take the range's chunks in turn,
// count each on their own and add it to a shared total; the page's thread keeps polling the keys
// and drawing the progress, and takes the total through Collect.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "tools/composition_count.h"

// How many threads count a range of `bytes`: one for a range of a few chunks, else one per
// core, at most 8.
int CompositionThreads(int64_t bytes);

class CompositionWorkers {
public:
    // Starts `threads` workers on the range that StartCompositionCount set in `count`, at its
    // width and cursor value; `file` stays open and unmoved until the workers are gone.
    CompositionWorkers(const CompositionCount& count, int file, int threads, uint32_t chunk = kCompositionChunk);
    // Stops the workers between two chunks and waits for them.
    ~CompositionWorkers();
    CompositionWorkers(const CompositionWorkers&) = delete;
    CompositionWorkers& operator=(const CompositionWorkers&) = delete;

    // The total so far into count: its bins, binMax, cursorValueCount and bytesRemaining (0 once
    // every chunk is counted). False when a read ended early: the file is shorter than the range
    // or failed, and the count must be made in order, where it stops at that point.
    bool Collect(CompositionCount& count);

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};
