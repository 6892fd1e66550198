// The vector scans behind the byte search: blocks of 16 or 32 offsets tested at once for
// candidates, with the widest instructions the processor has, chosen when first used.
#pragma once
#include <cstddef>
#include <cstdint>

// A hay byte h fits when (h | orMask) == value: orMask 0x20 takes a letter in either case.
struct ByteTest {
    uint8_t orMask = 0;
    uint8_t value = 0;
    bool Fits(uint8_t h) const { return (h | orMask) == value; }
};

// A needle's candidates: the offsets whose byte fits `first` and whose byte lastOffset further fits `last`.
struct PairTest {
    ByteTest first, last;
    size_t lastOffset = 0;
    bool Fits(const uint8_t* at) const { return first.Fits(at[0]) && last.Fits(at[lastOffset]); }
};

struct ScanBlock {
    size_t at = 0;      // the block's first offset
    uint32_t bits = 0;  // bit j: offset at + j is a candidate of some test
};

// A kernel may be given this many tests at once.
constexpr size_t kScanTestsMax = 16;

struct ScanKernels {
    size_t width;  // offsets per block
    // Blocks at from, from + width, ... as long as at + width <= end: the first with a candidate
    // of any of the `count` tests. When none has one: bits 0 and `at` the first offset not scanned.
    // Reads h[from .. end - 1 + the largest lastOffset].
    ScanBlock (*firstOf)(const uint8_t* h, size_t from, size_t end, const PairTest* tests, size_t count);
    // Blocks ending at end, end - width, ... down to 0: the highest with a candidate of any of the
    // tests. When none has one: bits 0 and `at` the number of offsets below the lowest block scanned.
    ScanBlock (*lastOf)(const uint8_t* h, size_t end, const PairTest* tests, size_t count);
};

// The kernels this program runs on this processor: the widest, or each set on its own (null
// where the processor or the build lacks it), so that tests can check every one.
const ScanKernels& ChosenScanKernels();
const ScanKernels* Avx2ScanKernels();
const ScanKernels* Sse2ScanKernels();
