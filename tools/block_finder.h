// The block's contents elsewhere in the open file, and the two file routines it is built on.
#pragma once
#include <cstdint>
#include <string>

// Longest leading piece of the block that is searched; candidates are confirmed whole.
constexpr uint64_t kBlockPatternLimit = 1025;

// Forward (to >= from): the lowest start in from..to; backward (to < from): the highest start
// >= to of a match ending at or before from. 0 none, -1 when an on-screen button was clicked.
// With caseSensitive 0 the letters a-z count as A-Z. Matches lie wholly within the file.
int64_t FindInFile(const std::string& pattern, int64_t from, int64_t to, uint8_t caseSensitive);
// 0 when the two ranges hold the same bytes, 255 when not (or when one runs past the end).
uint8_t CompareFileRanges(uint64_t first, uint64_t second, uint64_t length);
// The nearest copy of the block after (or before) `cursor`, never the block itself: its start,
// 0 for none, -1 when cancelled by a button.
int64_t FindBlockCopy(uint64_t cursor, bool backward);

void RunFindBlock();
