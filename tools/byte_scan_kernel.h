// The candidate scans written once over a vector width. A width is a trait V with:
//   Vec, kWidth, kManyInPairs, Load(p), Splat(byte), Zero(), Or, And, Equal, Bits(v), None(a, b).
// Each byte_scan_*.cpp includes this once after defining KAVEL_SCAN_TARGET as the target attribute
// its instructions need (or nothing). All of it sits in an anonymous namespace and every function
// depends on V, so code built for a wider set can never be linked into a narrower set's path.
#pragma once
#include <cstddef>
#include <cstdint>

#include "tools/byte_scan.h"

#ifndef KAVEL_SCAN_TARGET
#error "define KAVEL_SCAN_TARGET before including tools/byte_scan_kernel.h"
#endif

namespace {

template <class V>
struct VectorTest {
    typename V::Vec firstOr, firstValue, lastOr, lastValue;
    size_t lastOffset;
};

// Without a fold every mask is 0, and the OR is left out.
template <class V, bool kFold>
KAVEL_SCAN_TARGET inline typename V::Vec Fits(typename V::Vec v, typename V::Vec orMask, typename V::Vec value) {
    if constexpr (kFold) v = V::Or(v, orMask);
    return V::Equal(v, value);
}

template <class V, bool kFold>
KAVEL_SCAN_TARGET inline typename V::Vec Candidates(const uint8_t* p, const VectorTest<V>& t) {
    return V::And(Fits<V, kFold>(V::Load(p), t.firstOr, t.firstValue),
                  Fits<V, kFold>(V::Load(p + t.lastOffset), t.lastOr, t.lastValue));
}

// One test: two blocks a step, so that the branch is taken once per two blocks.
template <class V, bool kFold>
KAVEL_SCAN_TARGET ScanBlock FirstOne(const uint8_t* h, size_t at, size_t end, const VectorTest<V>& t) {
    constexpr size_t w = V::kWidth;
    for (; at + 2 * w <= end; at += 2 * w) {
        const auto a = Candidates<V, kFold>(h + at, t), b = Candidates<V, kFold>(h + at + w, t);
        if (V::None(a, b)) continue;
        const uint32_t bits = V::Bits(a);
        return bits != 0 ? ScanBlock{at, bits} : ScanBlock{at + w, V::Bits(b)};
    }
    for (; at + w <= end; at += w) {
        const uint32_t bits = V::Bits(Candidates<V, kFold>(h + at, t));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

template <class V, bool kFold>
KAVEL_SCAN_TARGET ScanBlock LastOne(const uint8_t* h, size_t end, const VectorTest<V>& t) {
    constexpr size_t w = V::kWidth;
    size_t at = end;
    while (at >= 2 * w) {
        at -= 2 * w;
        const auto a = Candidates<V, kFold>(h + at, t), b = Candidates<V, kFold>(h + at + w, t);
        if (V::None(a, b)) continue;
        const uint32_t bits = V::Bits(b);
        return bits != 0 ? ScanBlock{at + w, bits} : ScanBlock{at, V::Bits(a)};
    }
    while (at >= w) {
        at -= w;
        const uint32_t bits = V::Bits(Candidates<V, kFold>(h + at, t));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

// Several tests share the load of the block's own bytes; their candidates are ORed, and one mask
// move and one branch serve them all. A count known when compiled keeps the masks in registers.
template <class V, bool kFold, size_t kCount>
KAVEL_SCAN_TARGET inline typename V::Vec AnyOf(const uint8_t* p, const VectorTest<V>* t, size_t count) {
    if constexpr (kCount != 0) count = kCount;
    const auto v = V::Load(p);
    auto any = V::Zero();
    for (size_t k = 0; k < count; k++) {
        const auto first = Fits<V, kFold>(v, t[k].firstOr, t[k].firstValue);
        const auto last = Fits<V, kFold>(V::Load(p + t[k].lastOffset), t[k].lastOr, t[k].lastValue);
        any = V::Or(any, V::And(first, last));
    }
    return any;
}

template <class V, bool kFold, size_t kCount>
KAVEL_SCAN_TARGET ScanBlock FirstOfMany(const uint8_t* h, size_t at, size_t end, const VectorTest<V>* t, size_t count) {
    constexpr size_t w = V::kWidth;
    if constexpr (V::kManyInPairs) {
        for (; at + 2 * w <= end; at += 2 * w) {
            const auto a = AnyOf<V, kFold, kCount>(h + at, t, count), b = AnyOf<V, kFold, kCount>(h + at + w, t, count);
            if (V::None(a, b)) continue;
            const uint32_t bits = V::Bits(a);
            return bits != 0 ? ScanBlock{at, bits} : ScanBlock{at + w, V::Bits(b)};
        }
    }
    for (; at + w <= end; at += w) {
        const uint32_t bits = V::Bits(AnyOf<V, kFold, kCount>(h + at, t, count));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

template <class V, bool kFold, size_t kCount>
KAVEL_SCAN_TARGET ScanBlock LastOfMany(const uint8_t* h, size_t end, const VectorTest<V>* t, size_t count) {
    constexpr size_t w = V::kWidth;
    size_t at = end;
    while (at >= w) {
        at -= w;
        const uint32_t bits = V::Bits(AnyOf<V, kFold, kCount>(h + at, t, count));
        if (bits != 0) return {at, bits};
    }
    return {at, 0};
}

// A number has up to nine rows; their counts get their own loops.
template <class V, bool kFold>
KAVEL_SCAN_TARGET ScanBlock FirstOfCount(const uint8_t* h, size_t at, size_t end, const VectorTest<V>* t, size_t count) {
    switch (count) {
    case 2: return FirstOfMany<V, kFold, 2>(h, at, end, t, count);
    case 3: return FirstOfMany<V, kFold, 3>(h, at, end, t, count);
    case 4: return FirstOfMany<V, kFold, 4>(h, at, end, t, count);
    case 5: return FirstOfMany<V, kFold, 5>(h, at, end, t, count);
    case 6: return FirstOfMany<V, kFold, 6>(h, at, end, t, count);
    case 7: return FirstOfMany<V, kFold, 7>(h, at, end, t, count);
    case 8: return FirstOfMany<V, kFold, 8>(h, at, end, t, count);
    case 9: return FirstOfMany<V, kFold, 9>(h, at, end, t, count);
    default: return FirstOfMany<V, kFold, 0>(h, at, end, t, count);
    }
}

template <class V, bool kFold>
KAVEL_SCAN_TARGET ScanBlock LastOfCount(const uint8_t* h, size_t end, const VectorTest<V>* t, size_t count) {
    switch (count) {
    case 2: return LastOfMany<V, kFold, 2>(h, end, t, count);
    case 3: return LastOfMany<V, kFold, 3>(h, end, t, count);
    case 4: return LastOfMany<V, kFold, 4>(h, end, t, count);
    case 5: return LastOfMany<V, kFold, 5>(h, end, t, count);
    case 6: return LastOfMany<V, kFold, 6>(h, end, t, count);
    case 7: return LastOfMany<V, kFold, 7>(h, end, t, count);
    case 8: return LastOfMany<V, kFold, 8>(h, end, t, count);
    case 9: return LastOfMany<V, kFold, 9>(h, end, t, count);
    default: return LastOfMany<V, kFold, 0>(h, end, t, count);
    }
}

template <class V>
KAVEL_SCAN_TARGET VectorTest<V> Splat(const PairTest& t) {
    return {V::Splat(t.first.orMask), V::Splat(t.first.value), V::Splat(t.last.orMask), V::Splat(t.last.value),
            t.lastOffset};
}

inline bool Folds(const PairTest& t) { return (t.first.orMask | t.last.orMask) != 0; }

// The tests made vectors, at most kScanTestsMax of them (`count` is cut to that); true when any folds.
template <class V>
KAVEL_SCAN_TARGET bool SplatAll(const PairTest* tests, size_t& count, VectorTest<V>* out) {
    bool fold = false;
    if (count > kScanTestsMax) count = kScanTestsMax;
    for (size_t k = 0; k < count; k++) {
        out[k] = Splat<V>(tests[k]);
        fold = fold || Folds(tests[k]);
    }
    return fold;
}

template <class V>
KAVEL_SCAN_TARGET ScanBlock FirstOfTests(const uint8_t* h, size_t from, size_t end, const PairTest* tests, size_t count) {
    if (count == 0) return {from, 0};
    if (count == 1) {
        const VectorTest<V> t = Splat<V>(tests[0]);
        return Folds(tests[0]) ? FirstOne<V, true>(h, from, end, t) : FirstOne<V, false>(h, from, end, t);
    }
    VectorTest<V> vectors[kScanTestsMax];
    const bool fold = SplatAll<V>(tests, count, vectors);
    return fold ? FirstOfCount<V, true>(h, from, end, vectors, count)
                : FirstOfCount<V, false>(h, from, end, vectors, count);
}

template <class V>
KAVEL_SCAN_TARGET ScanBlock LastOfTests(const uint8_t* h, size_t end, const PairTest* tests, size_t count) {
    if (count == 0) return {end, 0};
    if (count == 1) {
        const VectorTest<V> t = Splat<V>(tests[0]);
        return Folds(tests[0]) ? LastOne<V, true>(h, end, t) : LastOne<V, false>(h, end, t);
    }
    VectorTest<V> vectors[kScanTestsMax];
    const bool fold = SplatAll<V>(tests, count, vectors);
    return fold ? LastOfCount<V, true>(h, end, vectors, count) : LastOfCount<V, false>(h, end, vectors, count);
}

}  // namespace
