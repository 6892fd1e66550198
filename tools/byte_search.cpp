// Candidates are the offsets whose first and last bytes fit the needle's, tested 16 at a time
// where the machine has SSE2; only those are compared in full. The fold is a mask: an upper-case
// needle letter accepts the hay byte with bit 5 set or clear, any other byte only itself.
#include "tools/byte_search.h"

#include <cstdint>
#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr size_t kNone = std::string_view::npos;

// A hay byte h fits a needle byte when (h | orMask) == value.
struct ByteTest {
    uint8_t orMask = 0;
    uint8_t value = 0;
    bool Fits(uint8_t h) const { return (h | orMask) == value; }
};

ByteTest TestFor(char c, bool fold) {
    const auto b = static_cast<uint8_t>(c);
    if (fold && b >= 'A' && b <= 'Z') return {0x20, static_cast<uint8_t>(b | 0x20)};
    return {0, b};
}

inline uint8_t Folded(uint8_t c) { return static_cast<uint8_t>(c - 'a') < 26 ? static_cast<uint8_t>(c - 32) : c; }

bool SameAt(const uint8_t* h, std::string_view needle, bool fold) {
    if (!fold) return std::memcmp(h, needle.data(), needle.size()) == 0;
    for (size_t i = 0; i < needle.size(); i++)
        if (Folded(h[i]) != static_cast<uint8_t>(needle[i])) return false;
    return true;
}

// The SSE2 masks are kept as bytes and loaded unaligned: filters live in vectors, whose storage
// need not be 16-byte aligned on every target.
struct Filter {
    ByteTest first, last;
    size_t lastOffset = 0;
#ifdef __SSE2__
    uint8_t firstOr[16], firstValue[16], lastOr[16], lastValue[16];
#endif
    Filter(std::string_view needle, bool fold)
        : first(TestFor(needle.front(), fold)), last(TestFor(needle.back(), fold)), lastOffset(needle.size() - 1) {
#ifdef __SSE2__
        std::memset(firstOr, first.orMask, 16);
        std::memset(firstValue, first.value, 16);
        std::memset(lastOr, last.orMask, 16);
        std::memset(lastValue, last.value, 16);
#endif
    }
    bool Fits(const uint8_t* at) const { return first.Fits(at[0]) && last.Fits(at[lastOffset]); }
#ifdef __SSE2__
    static __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
    // Bit j: offset at + j is a candidate. Reads at[0 .. 15 + lastOffset].
    unsigned Mask16(const uint8_t* at) const {
        const __m128i fa = _mm_cmpeq_epi8(_mm_or_si128(Load(at), Load(firstOr)), Load(firstValue));
        const __m128i fb = _mm_cmpeq_epi8(_mm_or_si128(Load(at + lastOffset), Load(lastOr)), Load(lastValue));
        return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(fa, fb)));
    }
#endif
};

}  // namespace

size_t FindBytes(std::string_view hay, std::string_view needle, bool fold) {
    const size_t m = needle.size(), n = hay.size();
    if (m == 0 || m > n) return kNone;
    const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
    const Filter filter(needle, fold);
    const size_t starts = n - m + 1;
    size_t i = 0;
#ifdef __SSE2__
    for (; i + 16 <= starts; i += 16) {
        for (unsigned mask = filter.Mask16(h + i); mask != 0; mask &= mask - 1) {
            const size_t at = i + static_cast<size_t>(__builtin_ctz(mask));
            if (SameAt(h + at, needle, fold)) return at;
        }
    }
#endif
    for (; i < starts; i++)
        if (filter.Fits(h + i) && SameAt(h + i, needle, fold)) return i;
    return kNone;
}

size_t FindLastBytes(std::string_view hay, std::string_view needle, bool fold) {
    const size_t m = needle.size(), n = hay.size();
    if (m == 0 || m > n) return kNone;
    const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
    const Filter filter(needle, fold);
    size_t end = n - m + 1;  // the starts still to test are 0 .. end - 1
#ifdef __SSE2__
    for (; end >= 16; end -= 16) {
        const size_t i = end - 16;
        for (unsigned mask = filter.Mask16(h + i); mask != 0;) {
            const unsigned bit = 31u - static_cast<unsigned>(__builtin_clz(mask));
            if (SameAt(h + i + bit, needle, fold)) return i + bit;
            mask &= ~(1u << bit);
        }
    }
#endif
    while (end > 0) {
        end--;
        if (filter.Fits(h + end) && SameAt(h + end, needle, fold)) return end;
    }
    return kNone;
}

RowMatch FindFirstOfBytes(std::string_view hay, const std::vector<std::string>& needles, bool fold, size_t startLimit) {
    const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
    const size_t n = hay.size();
    if (startLimit == 0) return {};
    if (needles.size() == 1) {
        // One needle: its own loop, with the filter's tests kept in registers.
        const size_t reach = std::min(n, startLimit - 1 + needles[0].size());
        return {FindBytes(hay.substr(0, reach), needles[0], fold), 0};
    }
    std::vector<Filter> filters;
    std::vector<size_t> rows;   // the needle of each filter
    std::vector<size_t> starts; // per filter: offsets below this can start it
    size_t longest = 0;
    for (size_t r = 0; r < needles.size(); r++) {
        const size_t m = needles[r].size();
        if (m == 0 || m > n) continue;
        filters.emplace_back(needles[r], fold);
        rows.push_back(r);
        starts.push_back(std::min(startLimit, n - m + 1));
        longest = std::max(longest, m);
    }
    if (filters.empty()) return {};
    const size_t count = filters.size();
    // Offset i is tested against every filter that it may start; the first filter in order wins.
    auto matchAt = [&](size_t i) -> RowMatch {
        for (size_t f = 0; f < count; f++)
            if (i < starts[f] && filters[f].Fits(h + i) && SameAt(h + i, needles[rows[f]], fold)) return {i, rows[f]};
        return {};
    };
    size_t i = 0;
#ifdef __SSE2__
    // Blocks where every filter may start at all 16 offsets and read all it needs.
    const size_t blockEnd = std::min(startLimit, n - longest + 1);
    for (; i + 16 <= blockEnd; i += 16) {
        unsigned any = 0;
        for (size_t f = 0; f < count; f++) any |= filters[f].Mask16(h + i);
        for (; any != 0; any &= any - 1) {
            const RowMatch m = matchAt(i + static_cast<size_t>(__builtin_ctz(any)));
            if (m.at != std::string_view::npos) return m;
        }
    }
#endif
    const size_t last = *std::max_element(starts.begin(), starts.end());
    for (; i < last; i++) {
        const RowMatch m = matchAt(i);
        if (m.at != std::string_view::npos) return m;
    }
    return {};
}
