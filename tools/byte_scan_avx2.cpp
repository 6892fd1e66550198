// The candidate scans 32 offsets at a time with AVX2; only these functions use its instructions,
// so the program still runs where the processor lacks them.
#include "tools/byte_scan.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>

#define KAVEL_AVX2 __attribute__((target("avx2")))

namespace {

struct WideTest {
    __m256i firstOr, firstValue, lastOr, lastValue;
    size_t lastOffset;
};

KAVEL_AVX2 inline __m256i Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
KAVEL_AVX2 inline uint32_t Bits(__m256i v) { return static_cast<uint32_t>(_mm256_movemask_epi8(v)); }
KAVEL_AVX2 inline bool None(__m256i a, __m256i b) {
    const __m256i any = _mm256_or_si256(a, b);
    return _mm256_testz_si256(any, any) != 0;
}

// Without a fold every mask is 0, and the OR is left out.
template <bool kFold>
KAVEL_AVX2 inline __m256i Fits(__m256i v, __m256i orMask, __m256i value) {
    if constexpr (kFold) v = _mm256_or_si256(v, orMask);
    return _mm256_cmpeq_epi8(v, value);
}

template <bool kFold>
KAVEL_AVX2 inline __m256i Candidates(const uint8_t* p, const WideTest& t) {
    return _mm256_and_si256(Fits<kFold>(Load(p), t.firstOr, t.firstValue),
                            Fits<kFold>(Load(p + t.lastOffset), t.lastOr, t.lastValue));
}

// One test: two blocks a step, so that the branch is taken once per 64 offsets.
template <bool kFold>
KAVEL_AVX2 ScanBlock FirstOne(const uint8_t* h, size_t at, size_t end, const WideTest& t) {
    for (; at + 64 <= end; at += 64) {
        const __m256i a = Candidates<kFold>(h + at, t), b = Candidates<kFold>(h + at + 32, t);
        if (None(a, b)) continue;
        const uint32_t bits = Bits(a);
        return bits != 0 ? ScanBlock{at, bits} : ScanBlock{at + 32, Bits(b)};
    }
    for (; at + 32 <= end; at += 32) {
        const uint32_t bits = Bits(Candidates<kFold>(h + at, t));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

// Several tests share the load of the block's own bytes; their candidates are ORed, and one mask
// move and one branch serve them all. A count known when compiled keeps the masks in registers.
template <bool kFold, size_t kCount>
KAVEL_AVX2 inline __m256i AnyOf(const uint8_t* p, const WideTest* t, size_t count) {
    if constexpr (kCount != 0) count = kCount;
    const __m256i v = Load(p);
    __m256i any = _mm256_setzero_si256();
    for (size_t k = 0; k < count; k++) {
        const __m256i first = Fits<kFold>(v, t[k].firstOr, t[k].firstValue);
        const __m256i last = Fits<kFold>(Load(p + t[k].lastOffset), t[k].lastOr, t[k].lastValue);
        any = _mm256_or_si256(any, _mm256_and_si256(first, last));
    }
    return any;
}

template <bool kFold, size_t kCount>
KAVEL_AVX2 ScanBlock FirstOfMany(const uint8_t* h, size_t at, size_t end, const WideTest* t, size_t count) {
    for (; at + 64 <= end; at += 64) {
        const __m256i a = AnyOf<kFold, kCount>(h + at, t, count), b = AnyOf<kFold, kCount>(h + at + 32, t, count);
        if (None(a, b)) continue;
        const uint32_t bits = Bits(a);
        return bits != 0 ? ScanBlock{at, bits} : ScanBlock{at + 32, Bits(b)};
    }
    for (; at + 32 <= end; at += 32) {
        const uint32_t bits = Bits(AnyOf<kFold, kCount>(h + at, t, count));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

template <bool kFold, size_t kCount>
KAVEL_AVX2 ScanBlock LastOfMany(const uint8_t* h, size_t end, const WideTest* t, size_t count) {
    size_t at = end;
    while (at >= 32) {
        at -= 32;
        const uint32_t bits = Bits(AnyOf<kFold, kCount>(h + at, t, count));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

// A number has up to nine rows; their counts get their own loops.
template <bool kFold>
KAVEL_AVX2 ScanBlock FirstOfCount(const uint8_t* h, size_t at, size_t end, const WideTest* t, size_t count) {
    switch (count) {
    case 2: return FirstOfMany<kFold, 2>(h, at, end, t, count);
    case 3: return FirstOfMany<kFold, 3>(h, at, end, t, count);
    case 4: return FirstOfMany<kFold, 4>(h, at, end, t, count);
    case 5: return FirstOfMany<kFold, 5>(h, at, end, t, count);
    case 6: return FirstOfMany<kFold, 6>(h, at, end, t, count);
    case 7: return FirstOfMany<kFold, 7>(h, at, end, t, count);
    case 8: return FirstOfMany<kFold, 8>(h, at, end, t, count);
    case 9: return FirstOfMany<kFold, 9>(h, at, end, t, count);
    default: return FirstOfMany<kFold, 0>(h, at, end, t, count);
    }
}

template <bool kFold>
KAVEL_AVX2 ScanBlock LastOfCount(const uint8_t* h, size_t end, const WideTest* t, size_t count) {
    switch (count) {
    case 2: return LastOfMany<kFold, 2>(h, end, t, count);
    case 3: return LastOfMany<kFold, 3>(h, end, t, count);
    case 4: return LastOfMany<kFold, 4>(h, end, t, count);
    case 5: return LastOfMany<kFold, 5>(h, end, t, count);
    case 6: return LastOfMany<kFold, 6>(h, end, t, count);
    case 7: return LastOfMany<kFold, 7>(h, end, t, count);
    case 8: return LastOfMany<kFold, 8>(h, end, t, count);
    case 9: return LastOfMany<kFold, 9>(h, end, t, count);
    default: return LastOfMany<kFold, 0>(h, end, t, count);
    }
}

template <bool kFold>
KAVEL_AVX2 ScanBlock LastOne(const uint8_t* h, size_t end, const WideTest& t) {
    size_t at = end;
    while (at >= 64) {
        at -= 64;
        const __m256i a = Candidates<kFold>(h + at, t), b = Candidates<kFold>(h + at + 32, t);
        if (None(a, b)) continue;
        const uint32_t bits = Bits(b);
        return bits != 0 ? ScanBlock{at + 32, bits} : ScanBlock{at, Bits(a)};
    }
    while (at >= 32) {
        at -= 32;
        const uint32_t bits = Bits(Candidates<kFold>(h + at, t));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

KAVEL_AVX2 WideTest Widen(const PairTest& t) {
    return {_mm256_set1_epi8(static_cast<char>(t.first.orMask)), _mm256_set1_epi8(static_cast<char>(t.first.value)),
            _mm256_set1_epi8(static_cast<char>(t.last.orMask)), _mm256_set1_epi8(static_cast<char>(t.last.value)),
            t.lastOffset};
}

bool Folds(const PairTest& t) { return (t.first.orMask | t.last.orMask) != 0; }

// The tests made vectors, at most kScanTestsMax of them (`count` is cut to that); true when any folds.
KAVEL_AVX2 bool WidenAll(const PairTest* tests, size_t& count, WideTest* out) {
    bool fold = false;
    if (count > kScanTestsMax) count = kScanTestsMax;
    for (size_t k = 0; k < count; k++) {
        out[k] = Widen(tests[k]);
        fold = fold || Folds(tests[k]);
    }
    return fold;
}

KAVEL_AVX2 ScanBlock FirstOfAvx2(const uint8_t* h, size_t from, size_t end, const PairTest* tests, size_t count) {
    if (count == 0) return {from, 0};
    if (count == 1) {
        const WideTest t = Widen(tests[0]);
        return Folds(tests[0]) ? FirstOne<true>(h, from, end, t) : FirstOne<false>(h, from, end, t);
    }
    WideTest wide[kScanTestsMax];
    const bool fold = WidenAll(tests, count, wide);
    return fold ? FirstOfCount<true>(h, from, end, wide, count) : FirstOfCount<false>(h, from, end, wide, count);
}

KAVEL_AVX2 ScanBlock LastAvx2(const uint8_t* h, size_t end, const PairTest* tests, size_t count) {
    if (count == 0) return {end, 0};
    if (count == 1) {
        const WideTest t = Widen(tests[0]);
        return Folds(tests[0]) ? LastOne<true>(h, end, t) : LastOne<false>(h, end, t);
    }
    WideTest wide[kScanTestsMax];
    const bool fold = WidenAll(tests, count, wide);
    return fold ? LastOfCount<true>(h, end, wide, count) : LastOfCount<false>(h, end, wide, count);
}

}  // namespace

const ScanKernels* Avx2ScanKernels() {
    static const ScanKernels kernels{32, FirstOfAvx2, LastAvx2};
    static const bool usable = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return usable ? &kernels : nullptr;
}

#else

const ScanKernels* Avx2ScanKernels() { return nullptr; }

#endif
