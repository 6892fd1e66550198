// The two counts behind the composition figures, over whole buffers.
#pragma once
#include <cstddef>
#include <cstdint>

// Adds how often each byte value occurs in p[0 .. n - 1] to bins.
void AddByteCounts(const uint8_t* p, size_t n, int64_t bins[256]);
// How many offsets i <= n - size start the little-endian value `value` of `size` (1, 2 or 4) bytes.
int64_t CountValueStarts(const uint8_t* p, size_t n, uint32_t value, size_t size);
