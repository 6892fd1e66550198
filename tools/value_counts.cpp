// Four count tables take turns, so that a run of equal bytes does not make every increment wait
// for the one before it; the value count compares 16 offsets at a time where SSE2 is there.
#include "tools/value_counts.h"

#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void AddByteCounts(const uint8_t* p, size_t n, int64_t bins[256]) {
    // A 32-bit counter holds any count of a 1 GiB piece; larger buffers go piece by piece.
    constexpr size_t kPiece = size_t{1} << 30;
    while (n > 0) {
        const size_t m = n < kPiece ? n : kPiece;
        uint32_t t[4][256] = {};
        size_t i = 0;
        for (; i + 8 <= m; i += 8) {
            t[0][p[i]]++;
            t[1][p[i + 1]]++;
            t[2][p[i + 2]]++;
            t[3][p[i + 3]]++;
            t[0][p[i + 4]]++;
            t[1][p[i + 5]]++;
            t[2][p[i + 6]]++;
            t[3][p[i + 7]]++;
        }
        for (; i < m; i++) t[0][p[i]]++;
        for (int b = 0; b < 256; b++) bins[b] += int64_t{t[0][b]} + t[1][b] + t[2][b] + t[3][b];
        p += m;
        n -= m;
    }
}

namespace {

// With SSE2, 16 offsets at a time: each start of the value adds 1 to its lane, and the lanes
// are summed before any can pass 255.
template <size_t kSize>
int64_t CountStarts(const uint8_t* p, size_t n, const uint8_t bytes[4]) {
    const size_t starts = n - kSize + 1;
    int64_t count = 0;
    size_t i = 0;
#ifdef __SSE2__
    __m128i want[kSize];
    for (size_t k = 0; k < kSize; k++) want[k] = _mm_set1_epi8(static_cast<char>(bytes[k]));
    while (i + 16 <= starts) {
        __m128i lanes = _mm_setzero_si128();
        for (int round = 0; round < 255 && i + 16 <= starts; round++, i += 16) {
            __m128i hit = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), want[0]);
            for (size_t k = 1; k < kSize; k++)
                hit = _mm_and_si128(
                    hit, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + k)), want[k]));
            lanes = _mm_sub_epi8(lanes, hit);
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        count += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < starts; i++) count += std::memcmp(p + i, bytes, kSize) == 0;
    return count;
}

}  // namespace

int64_t CountValueStarts(const uint8_t* p, size_t n, uint32_t value, size_t size) {
    if (n < size || (size < 4 && value >> (8 * size) != 0)) return 0;
    uint8_t bytes[4];
    for (size_t k = 0; k < 4; k++) bytes[k] = static_cast<uint8_t>(value >> (8 * k));
    switch (size) {
    case 1: return CountStarts<1>(p, n, bytes);
    case 2: return CountStarts<2>(p, n, bytes);
    default: return CountStarts<4>(p, n, bytes);
    }
}
