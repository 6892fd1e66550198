// The candidate scans 16 offsets at a time with SSE2, which every x86 program of ours may assume,
// and the choice of the widest set the processor runs.
#include "tools/byte_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>

#define KAVEL_SCAN_TARGET
#include "tools/byte_scan_kernel.h"
#undef KAVEL_SCAN_TARGET

namespace {

// At this width the many-test scan keeps to one block a step; only the one-test scan pairs blocks.
struct Sse2 {
    using Vec = __m128i;
    static constexpr size_t kWidth = 16;
    static constexpr bool kManyInPairs = false;
    static Vec Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    static Vec Splat(uint8_t b) { return _mm_set1_epi8(static_cast<char>(b)); }
    static Vec Zero() { return _mm_setzero_si128(); }
    static Vec Or(Vec a, Vec b) { return _mm_or_si128(a, b); }
    static Vec And(Vec a, Vec b) { return _mm_and_si128(a, b); }
    static Vec Equal(Vec a, Vec b) { return _mm_cmpeq_epi8(a, b); }
    static uint32_t Bits(Vec v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }
    static bool None(Vec a, Vec b) { return Bits(Or(a, b)) == 0; }
};

}  // namespace

const ScanKernels* Sse2ScanKernels() {
    static const ScanKernels kernels{Sse2::kWidth, FirstOfTests<Sse2>, LastOfTests<Sse2>};
    return &kernels;
}

#else

const ScanKernels* Sse2ScanKernels() { return nullptr; }

#endif

namespace {

// Without vector instructions nothing is scanned here: the caller's byte loop does it all.
ScanBlock FirstOfNone(const uint8_t*, size_t from, size_t, const PairTest*, size_t) { return {from, 0}; }
ScanBlock LastOfNone(const uint8_t*, size_t end, const PairTest*, size_t) { return {end, 0}; }

}  // namespace

const ScanKernels& ChosenScanKernels() {
    static const ScanKernels none{1, FirstOfNone, LastOfNone};
    static const ScanKernels* const chosen = Avx2ScanKernels() ? Avx2ScanKernels() : Sse2ScanKernels();
    return chosen ? *chosen : none;
}
