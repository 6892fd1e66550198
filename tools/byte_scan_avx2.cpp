// The candidate scans 32 offsets at a time with AVX2; only these functions use its instructions,
// so the program still runs where the processor lacks them.
#include "tools/byte_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

// Only the scan's own functions carry the target: the dispatch below runs on every processor.
#define KAVEL_SCAN_TARGET __attribute__((target("avx2")))
#include "tools/byte_scan_kernel.h"

namespace {

struct Avx2 {
    using Vec = __m256i;
    static constexpr size_t kWidth = 32;
    static constexpr bool kManyInPairs = true;
    KAVEL_SCAN_TARGET static Vec Load(const uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    KAVEL_SCAN_TARGET static Vec Splat(uint8_t b) { return _mm256_set1_epi8(static_cast<char>(b)); }
    KAVEL_SCAN_TARGET static Vec Zero() { return _mm256_setzero_si256(); }
    KAVEL_SCAN_TARGET static Vec Or(Vec a, Vec b) { return _mm256_or_si256(a, b); }
    KAVEL_SCAN_TARGET static Vec And(Vec a, Vec b) { return _mm256_and_si256(a, b); }
    KAVEL_SCAN_TARGET static Vec Equal(Vec a, Vec b) { return _mm256_cmpeq_epi8(a, b); }
    KAVEL_SCAN_TARGET static uint32_t Bits(Vec v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
    KAVEL_SCAN_TARGET static bool None(Vec a, Vec b) {
        const Vec any = _mm256_or_si256(a, b);
        return _mm256_testz_si256(any, any) != 0;
    }
};

#undef KAVEL_SCAN_TARGET

}  // namespace

const ScanKernels* Avx2ScanKernels() {
    static const ScanKernels kernels{Avx2::kWidth, FirstOfTests<Avx2>, LastOfTests<Avx2>};
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return usable ? &kernels : nullptr;
}

#else

const ScanKernels* Avx2ScanKernels() { return nullptr; }

#endif
