// Candidates are the offsets whose first and last bytes fit the needle's, found a block at a time
// by the vector scans (tools/byte_scan.h); only those are compared in full. The fold is a mask:
// an upper-case needle letter accepts the hay byte with bit 5 set or clear, any other byte only itself.
#include "tools/byte_search.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tools/byte_scan.h"

namespace {

constexpr size_t kNone = std::string_view::npos;

ByteTest TestFor(char c, bool fold) {
    const auto b = static_cast<uint8_t>(c);
    if (fold && b >= 'A' && b <= 'Z') return {0x20, static_cast<uint8_t>(b | 0x20)};
    return {0, b};
}

PairTest PairFor(std::string_view needle, bool fold) {
    return {TestFor(needle.front(), fold), TestFor(needle.back(), fold), needle.size() - 1};
}

inline uint8_t Folded(uint8_t c) { return static_cast<uint8_t>(c - 'a') < 26 ? static_cast<uint8_t>(c - 32) : c; }

bool SameAt(const uint8_t* h, std::string_view needle, bool fold) {
    if (!fold) return std::memcmp(h, needle.data(), needle.size()) == 0;
    for (size_t i = 0; i < needle.size(); i++)
        if (Folded(h[i]) != static_cast<uint8_t>(needle[i])) return false;
    return true;
}

inline unsigned HighestBit(uint32_t bits) { return 31u - static_cast<unsigned>(__builtin_clz(bits)); }

// The needles of one search that fit the hay, each with its pair test and the offsets it may start at.
struct NeedleGroup {
    const uint8_t* h;
    const std::string* needles;
    bool fold;
    std::vector<PairTest> tests;
    std::vector<size_t> rows;    // the needle of each test
    std::vector<size_t> starts;  // per test: offsets below this can start it
    size_t longest = 0;

    NeedleGroup(std::string_view hay, const std::string* needles_, size_t needleCount, bool fold_, size_t startLimit)
        : h(reinterpret_cast<const uint8_t*>(hay.data())), needles(needles_), fold(fold_) {
        const size_t n = hay.size();
        for (size_t r = 0; r < needleCount; r++) {
            const size_t m = needles[r].size();
            if (m == 0 || m > n) continue;
            tests.push_back(PairFor(needles[r], fold));
            rows.push_back(r);
            starts.push_back(std::min(startLimit, n - m + 1));
            longest = std::max(longest, m);
        }
    }
    // Offset i is tested against every needle that it may start; the first needle in order wins.
    RowMatch MatchAt(size_t i) const {
        for (size_t f = 0; f < tests.size(); f++)
            if (i < starts[f] && tests[f].Fits(h + i) && SameAt(h + i, needles[rows[f]], fold)) return {i, rows[f]};
        return {};
    }
};

RowMatch FirstOfGroup(std::string_view hay, const std::string* needles, size_t needleCount, bool fold, size_t startLimit) {
    const NeedleGroup group(hay, needles, needleCount, fold, startLimit);
    if (group.tests.empty()) return {};
    const uint8_t* h = group.h;
    const size_t n = hay.size(), count = group.tests.size(), longest = group.longest;
    const std::vector<PairTest>& tests = group.tests;
    const std::vector<size_t>& starts = group.starts;
    auto matchAt = [&group](size_t i) { return group.MatchAt(i); };
    // The blocks are offsets where every needle may start and read all it needs.
    const ScanKernels& kernels = ChosenScanKernels();
    const size_t blockEnd = std::min(startLimit, n - longest + 1);
    size_t i = 0;
    for (;;) {
        const ScanBlock block = kernels.firstOf(h, i, blockEnd, tests.data(), count);
        i = block.at;
        if (block.bits == 0) break;
        for (uint32_t bits = block.bits; bits != 0; bits &= bits - 1) {
            const RowMatch m = matchAt(block.at + static_cast<size_t>(__builtin_ctz(bits)));
            if (m.at != kNone) return m;
        }
        i += kernels.width;
    }
    const size_t last = *std::max_element(starts.begin(), starts.end());
    for (; i < last; i++) {
        const RowMatch m = matchAt(i);
        if (m.at != kNone) return m;
    }
    return {};
}

RowMatch LastOfGroup(std::string_view hay, const std::string* needles, size_t needleCount, bool fold) {
    const size_t n = hay.size();
    const NeedleGroup group(hay, needles, needleCount, fold, n);
    if (group.tests.empty()) return {};
    const uint8_t* h = group.h;
    const size_t count = group.tests.size(), longest = group.longest;
    const std::vector<PairTest>& tests = group.tests;
    const std::vector<size_t>& ends = group.starts;
    auto matchAt = [&group](size_t i) { return group.MatchAt(i); };
    // Above the blocks only the shorter needles fit; the blocks are where all of them do.
    const size_t blockEnd = n - longest + 1;
    for (size_t i = *std::max_element(ends.begin(), ends.end()); i > blockEnd;) {
        const RowMatch m = matchAt(--i);
        if (m.at != kNone) return m;
    }
    const ScanKernels& kernels = ChosenScanKernels();
    size_t end = blockEnd;
    for (;;) {
        const ScanBlock block = kernels.lastOf(h, end, tests.data(), count);
        end = block.at;
        if (block.bits == 0) break;
        for (uint32_t bits = block.bits; bits != 0; bits &= ~(1u << HighestBit(bits))) {
            const RowMatch m = matchAt(block.at + HighestBit(bits));
            if (m.at != kNone) return m;
        }
    }
    while (end > 0) {
        const RowMatch m = matchAt(--end);
        if (m.at != kNone) return m;
    }
    return {};
}

}  // namespace

size_t FindBytes(std::string_view hay, std::string_view needle, bool fold) {
    const size_t m = needle.size(), n = hay.size();
    if (m == 0 || m > n) return kNone;
    const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
    const PairTest test = PairFor(needle, fold);
    const ScanKernels& kernels = ChosenScanKernels();
    const size_t starts = n - m + 1;
    size_t i = 0;
    for (;;) {
        const ScanBlock block = kernels.firstOf(h, i, starts, &test, 1);
        i = block.at;
        if (block.bits == 0) break;
        for (uint32_t bits = block.bits; bits != 0; bits &= bits - 1) {
            const size_t at = block.at + static_cast<size_t>(__builtin_ctz(bits));
            if (SameAt(h + at, needle, fold)) return at;
        }
        i += kernels.width;
    }
    for (; i < starts; i++)
        if (test.Fits(h + i) && SameAt(h + i, needle, fold)) return i;
    return kNone;
}

size_t FindLastBytes(std::string_view hay, std::string_view needle, bool fold) {
    const size_t m = needle.size(), n = hay.size();
    if (m == 0 || m > n) return kNone;
    const auto* h = reinterpret_cast<const uint8_t*>(hay.data());
    const PairTest test = PairFor(needle, fold);
    const ScanKernels& kernels = ChosenScanKernels();
    size_t end = n - m + 1;  // the starts still to test are 0 .. end - 1
    for (;;) {
        const ScanBlock block = kernels.lastOf(h, end, &test, 1);
        end = block.at;
        if (block.bits == 0) break;
        for (uint32_t bits = block.bits; bits != 0; bits &= ~(1u << HighestBit(bits))) {
            const size_t at = block.at + HighestBit(bits);
            if (SameAt(h + at, needle, fold)) return at;
        }
    }
    while (end > 0) {
        end--;
        if (test.Fits(h + end) && SameAt(h + end, needle, fold)) return end;
    }
    return kNone;
}

RowMatch FindFirstOfBytes(std::string_view hay, const std::vector<std::string>& needles, bool fold, size_t startLimit) {
    if (startLimit == 0) return {};
    if (needles.size() == 1) {
        const size_t reach = std::min(hay.size(), startLimit - 1 + needles[0].size());
        return {FindBytes(hay.substr(0, reach), needles[0], fold), 0};
    }
    // More needles than a scan takes go in groups; a later group needs only to start earlier.
    RowMatch best;
    for (size_t first = 0; first < needles.size(); first += kScanTestsMax) {
        const size_t last = std::min(needles.size(), first + kScanTestsMax);
        const size_t limit = best.at == kNone ? startLimit : best.at;
        const RowMatch m = FirstOfGroup(hay, needles.data() + first, last - first, fold, limit);
        if (m.at != kNone) best = {m.at, first + m.row};
    }
    return best;
}

RowMatch FindLastOfBytes(std::string_view hay, const std::vector<std::string>& needles, bool fold) {
    if (needles.size() == 1) return {FindLastBytes(hay, needles[0], fold), 0};
    RowMatch best;
    for (size_t first = 0; first < needles.size(); first += kScanTestsMax) {
        const size_t last = std::min(needles.size(), first + kScanTestsMax);
        const RowMatch m = LastOfGroup(hay, needles.data() + first, last - first, fold);
        if (m.at != kNone && (best.at == kNone || m.at > best.at)) best = {m.at, first + m.row};
    }
    return best;
}
