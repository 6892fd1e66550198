// The candidate scans 16 offsets at a time with SSE2, which every x86 program of ours may assume,
// and the choice of the widest set the processor runs.
#include "tools/byte_scan.h"

#ifdef __SSE2__
#include <emmintrin.h>

namespace {

struct NarrowTest {
    __m128i firstOr, firstValue, lastOr, lastValue;
    size_t lastOffset;
};

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline uint32_t Bits(__m128i v) { return static_cast<uint32_t>(_mm_movemask_epi8(v)); }

// Without a fold every mask is 0, and the OR is left out.
template <bool kFold>
inline __m128i Fits(__m128i v, __m128i orMask, __m128i value) {
    if constexpr (kFold) v = _mm_or_si128(v, orMask);
    return _mm_cmpeq_epi8(v, value);
}

template <bool kFold>
inline __m128i Candidates(const uint8_t* p, const NarrowTest& t) {
    return _mm_and_si128(Fits<kFold>(Load(p), t.firstOr, t.firstValue),
                         Fits<kFold>(Load(p + t.lastOffset), t.lastOr, t.lastValue));
}

// One test: two blocks a step, so that the branch is taken once per 32 offsets.
template <bool kFold>
ScanBlock FirstOne(const uint8_t* h, size_t at, size_t end, const NarrowTest& t) {
    for (; at + 32 <= end; at += 32) {
        const __m128i a = Candidates<kFold>(h + at, t), b = Candidates<kFold>(h + at + 16, t);
        if (Bits(_mm_or_si128(a, b)) == 0) continue;
        const uint32_t bits = Bits(a);
        return bits != 0 ? ScanBlock{at, bits} : ScanBlock{at + 16, Bits(b)};
    }
    for (; at + 16 <= end; at += 16) {
        const uint32_t bits = Bits(Candidates<kFold>(h + at, t));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

// Several tests share the load of the block's own bytes; their candidates are ORed, and one mask
// move and one branch serve them all. A count known when compiled keeps the masks in registers.
template <bool kFold, size_t kCount>
inline __m128i AnyOf(const uint8_t* p, const NarrowTest* t, size_t count) {
    if constexpr (kCount != 0) count = kCount;
    const __m128i v = Load(p);
    __m128i any = _mm_setzero_si128();
    for (size_t k = 0; k < count; k++) {
        const __m128i first = Fits<kFold>(v, t[k].firstOr, t[k].firstValue);
        const __m128i last = Fits<kFold>(Load(p + t[k].lastOffset), t[k].lastOr, t[k].lastValue);
        any = _mm_or_si128(any, _mm_and_si128(first, last));
    }
    return any;
}

template <bool kFold, size_t kCount>
ScanBlock FirstOfMany(const uint8_t* h, size_t at, size_t end, const NarrowTest* t, size_t count) {
    for (; at + 16 <= end; at += 16) {
        const uint32_t bits = Bits(AnyOf<kFold, kCount>(h + at, t, count));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

template <bool kFold, size_t kCount>
ScanBlock LastOfMany(const uint8_t* h, size_t end, const NarrowTest* t, size_t count) {
    size_t at = end;
    while (at >= 16) {
        at -= 16;
        const uint32_t bits = Bits(AnyOf<kFold, kCount>(h + at, t, count));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

// A number has up to nine rows; their counts get their own loops.
template <bool kFold>
ScanBlock FirstOfCount(const uint8_t* h, size_t at, size_t end, const NarrowTest* t, size_t count) {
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
ScanBlock LastOfCount(const uint8_t* h, size_t end, const NarrowTest* t, size_t count) {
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
ScanBlock LastOne(const uint8_t* h, size_t end, const NarrowTest& t) {
    size_t at = end;
    while (at >= 32) {
        at -= 32;
        const __m128i a = Candidates<kFold>(h + at, t), b = Candidates<kFold>(h + at + 16, t);
        if (Bits(_mm_or_si128(a, b)) == 0) continue;
        const uint32_t bits = Bits(b);
        return bits != 0 ? ScanBlock{at + 16, bits} : ScanBlock{at, Bits(a)};
    }
    while (at >= 16) {
        at -= 16;
        const uint32_t bits = Bits(Candidates<kFold>(h + at, t));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

NarrowTest Narrow(const PairTest& t) {
    return {_mm_set1_epi8(static_cast<char>(t.first.orMask)), _mm_set1_epi8(static_cast<char>(t.first.value)),
            _mm_set1_epi8(static_cast<char>(t.last.orMask)), _mm_set1_epi8(static_cast<char>(t.last.value)),
            t.lastOffset};
}

bool Folds(const PairTest& t) { return (t.first.orMask | t.last.orMask) != 0; }

// The tests made vectors, at most kScanTestsMax of them (`count` is cut to that); true when any folds.
bool NarrowAll(const PairTest* tests, size_t& count, NarrowTest* out) {
    bool fold = false;
    if (count > kScanTestsMax) count = kScanTestsMax;
    for (size_t k = 0; k < count; k++) {
        out[k] = Narrow(tests[k]);
        fold = fold || Folds(tests[k]);
    }
    return fold;
}

ScanBlock FirstOfSse2(const uint8_t* h, size_t from, size_t end, const PairTest* tests, size_t count) {
    if (count == 0) return {from, 0};
    if (count == 1) {
        const NarrowTest t = Narrow(tests[0]);
        return Folds(tests[0]) ? FirstOne<true>(h, from, end, t) : FirstOne<false>(h, from, end, t);
    }
    NarrowTest narrow[kScanTestsMax];
    const bool fold = NarrowAll(tests, count, narrow);
    return fold ? FirstOfCount<true>(h, from, end, narrow, count) : FirstOfCount<false>(h, from, end, narrow, count);
}

ScanBlock LastSse2(const uint8_t* h, size_t end, const PairTest* tests, size_t count) {
    if (count == 0) return {end, 0};
    if (count == 1) {
        const NarrowTest t = Narrow(tests[0]);
        return Folds(tests[0]) ? LastOne<true>(h, end, t) : LastOne<false>(h, end, t);
    }
    NarrowTest narrow[kScanTestsMax];
    const bool fold = NarrowAll(tests, count, narrow);
    return fold ? LastOfCount<true>(h, end, narrow, count) : LastOfCount<false>(h, end, narrow, count);
}

}  // namespace

const ScanKernels* Sse2ScanKernels() {
    static const ScanKernels kernels{16, FirstOfSse2, LastSse2};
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
