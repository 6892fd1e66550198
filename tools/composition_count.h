// How often the byte, word or double-word values occur in a range of a file: the count, chunk by
// chunk, and the figures it shows.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Read and counted in one go; the overlap carried from one to the next keeps the counts
// independent of the size.
constexpr uint32_t kCompositionChunk = uint32_t{1} << 20;
constexpr int kFiguresLines = 258;  // the cursor value line, an empty line, the 256 bins
constexpr size_t kFiguresCells = 38;  // x 32..335: the option icons begin at x 340

// The count over one range at one width. Every byte offset starts one little-endian value, so the
// values overlap and a range of n bytes holds n - size + 1 of them.
struct CompositionCount {
    uint8_t valueWidth = 0;  // 0 Byte, 1 Word, 2 DWord: values of 1, 2 or 4 bytes
    uint32_t cursorValue = 0;
    int64_t cursorValueCount = 0;
    int64_t bins[256] = {};  // by the value's top byte
    int64_t binMax = 0;
    int64_t rangeTotal = 0;
    int64_t bytesRemaining = 0;  // includes the overlap carried into the next chunk
    uint64_t readPosition = 0;   // 1-based position of the next chunk
};

inline uint32_t ValueSize(uint8_t valueWidth) { return 1u << valueWidth; }
uint32_t ValueWidthMask(uint8_t valueWidth);
uint32_t ValueBin(uint32_t value, uint8_t valueWidth);

// Clears the counters and sets the range; the width and the cursor value stay.
void StartCompositionCount(CompositionCount& count, uint64_t start, int64_t rangeTotal);
// Counts every value that starts in chunk[0 .. n - size].
void CountCompositionValues(CompositionCount& count, const uint8_t* chunk, size_t n);
// Reads and counts the next chunk of `file` (at most kCompositionChunk bytes); where the file ends
// before the range does, the count ends there. Does nothing once bytesRemaining is 0.
void CountCompositionChunk(CompositionCount& count, int file);

// The chart's maximum label: in full up to 99999, then thousands with "K", past 99999999 millions with "M".
std::string CompositionMaxLabel(int64_t binMax);
// Line 0..257 of the figures list. A cursor value line longer than kFiguresCells goes on, after
// "was found", in the empty line below it.
std::string CompositionFiguresLine(const CompositionCount& count, int line);
