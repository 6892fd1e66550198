#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "shell/fixed_text.h"
#include "tools/byte_scan.h"
#include "tools/byte_search.h"

namespace {

// Texts of bytes that differ only in bit 5 or sit next to the letters, so that a fold that takes
// too much or too little shows; lengths around the 16-byte steps and needles up to the hay's size.
TEST(ByteSearch, FindsWhatAFoldedCopyFinds) {
    std::mt19937 gen(11);
    const char alphabet[] = {'a', 'A', 'z', 'Z', '@', '`', '[', '{', '\0', '\xE1', '\xC1'};
    auto randomText = [&](size_t n) {
        std::string t(n, ' ');
        for (char& c : t) c = alphabet[gen() % sizeof alphabet];
        return t;
    };
    for (int round = 0; round < 20000; round++) {
        const size_t n = gen() % 70;
        std::string hay = randomText(n);
        std::string needle = randomText(1 + gen() % 5);
        if (round % 3 == 0 && n > 0) {
            const size_t at = gen() % n;
            needle = hay.substr(at, 1 + gen() % (n - at));
        }
        for (bool fold : {false, true}) {
            const std::string n1 = fold ? UpperCase(needle) : needle;
            const std::string h1 = fold ? UpperCase(hay) : hay;
            const std::string_view model(h1);
            ASSERT_EQ(FindBytes(hay, n1, fold), model.find(n1)) << hay << " / " << n1 << " fold " << fold;
            ASSERT_EQ(FindLastBytes(hay, n1, fold), model.rfind(n1)) << hay << " / " << n1 << " fold " << fold;
        }
    }
    EXPECT_EQ(FindBytes("abc", "", false), std::string_view::npos);
    EXPECT_EQ(FindLastBytes("abc", "", true), std::string_view::npos);
}

// Several needles of different lengths in one pass: the earliest start below the limit (or the
// latest start), and on a tie the needle listed first, as one search per needle would give.
TEST(ByteSearch, SeveralNeedlesGiveTheEarliestOrLatestStartAndTheFirstNeedleOnATie) {
    std::mt19937 gen(12);
    const char alphabet[] = {'a', 'A', 'b', '`', '\0'};
    auto randomText = [&](size_t n) {
        std::string t(n, ' ');
        for (char& c : t) c = alphabet[gen() % sizeof alphabet];
        return t;
    };
    for (int round = 0; round < 20000; round++) {
        const std::string hay = randomText(gen() % 90);
        const bool fold = gen() % 2;
        std::vector<std::string> needles;
        // Now and then more needles than one scan takes.
        for (size_t k = 1 + gen() % (round % 7 == 0 ? 40 : 4); k > 0; k--) {
            std::string needle = randomText(1 + gen() % 6);
            needles.push_back(fold ? UpperCase(needle) : needle);
        }
        const size_t limit = gen() % 4 == 0 ? hay.size() : gen() % (hay.size() + 1);
        const std::string model = fold ? UpperCase(hay) : hay;
        RowMatch want;
        for (size_t r = 0; r < needles.size(); r++) {
            const size_t at = std::string_view(model).find(needles[r]);
            if (at < limit && (want.at == std::string_view::npos || at < want.at)) want = {at, r};
        }
        const RowMatch got = FindFirstOfBytes(hay, needles, fold, limit);
        ASSERT_EQ(got.at, want.at) << hay << " limit " << limit;
        if (want.at != std::string_view::npos) {
            ASSERT_EQ(got.row, want.row) << hay;
        }
        RowMatch latest;
        for (size_t r = 0; r < needles.size(); r++) {
            const size_t at = std::string_view(model).rfind(needles[r]);
            if (at != std::string_view::npos && (latest.at == std::string_view::npos || at > latest.at)) latest = {at, r};
        }
        const RowMatch last = FindLastOfBytes(hay, needles, fold);
        ASSERT_EQ(last.at, latest.at) << hay;
        if (latest.at != std::string_view::npos) {
            ASSERT_EQ(last.row, latest.row) << hay;
        }
    }
}

// Each vector set the processor runs must report exactly the candidates a byte loop finds, in
// the blocks it promises, and stop where it says, for every start, end and block boundary.
TEST(ByteSearch, EveryVectorSetReportsTheCandidatesOfAByteLoop) {
    std::vector<const ScanKernels*> sets;
    for (const ScanKernels* k : {Avx2ScanKernels(), Sse2ScanKernels()})
        if (k) sets.push_back(k);
    std::mt19937 gen(13);
    const uint8_t alphabet[] = {'a', 'A', 0x00, 0xFF, 0xE1, 0xC1};
    for (const ScanKernels* k : sets) {
        for (int round = 0; round < 3000; round++) {
            std::vector<uint8_t> hay(gen() % 300);
            for (uint8_t& b : hay) b = alphabet[gen() % sizeof alphabet];
            std::vector<PairTest> tests(1 + gen() % (round % 2 ? 3 : kScanTestsMax));
            size_t reach = 0;  // the largest lastOffset
            for (PairTest& t : tests) {
                const bool fold = gen() % 2;
                t.first = {static_cast<uint8_t>(fold ? 0x20 : 0), static_cast<uint8_t>(alphabet[gen() % 4] | (fold ? 0x20 : 0))};
                t.last = {static_cast<uint8_t>(fold ? 0x20 : 0), static_cast<uint8_t>(alphabet[gen() % 4] | (fold ? 0x20 : 0))};
                t.lastOffset = gen() % 9;
                reach = std::max(reach, t.lastOffset);
            }
            if (hay.size() <= reach) continue;
            const size_t end = gen() % (hay.size() - reach + 1), from = gen() % (end + 1);
            auto candidate = [&](size_t i) {
                for (const PairTest& t : tests)
                    if (t.Fits(hay.data() + i)) return true;
                return false;
            };
            // Forward: every block from `from` on, then the offsets it did not scan.
            size_t next = from, blocksEnd = from;
            std::vector<size_t> seen;
            for (;;) {
                const ScanBlock b = k->firstOf(hay.data(), next, end, tests.data(), tests.size());
                ASSERT_EQ((b.at - from) % k->width, 0u);
                if (b.bits == 0) {
                    ASSERT_LE(b.at, end);
                    ASSERT_LT(end - b.at, k->width);
                    blocksEnd = b.at;
                    break;
                }
                ASSERT_LE(b.at + k->width, end);
                for (size_t j = next; j < b.at; j++) ASSERT_FALSE(candidate(j)) << j;
                for (size_t j = 0; j < k->width; j++) ASSERT_EQ(((b.bits >> j) & 1) != 0, candidate(b.at + j)) << b.at + j;
                next = b.at + k->width;
            }
            for (size_t j = next; j < blocksEnd; j++) ASSERT_FALSE(candidate(j)) << j;
            // Backward: blocks end at `end`, `end` - width, ...
            size_t down = end;
            for (;;) {
                const ScanBlock b = k->lastOf(hay.data(), down, tests.data(), tests.size());
                ASSERT_EQ((end - b.at) % k->width, 0u);
                if (b.bits == 0) {
                    ASSERT_LT(b.at, k->width);
                    for (size_t j = b.at; j < down; j++) ASSERT_FALSE(candidate(j)) << j;
                    break;
                }
                for (size_t j = b.at + k->width; j < down; j++) ASSERT_FALSE(candidate(j)) << j;
                for (size_t j = 0; j < k->width; j++) ASSERT_EQ(((b.bits >> j) & 1) != 0, candidate(b.at + j)) << b.at + j;
                down = b.at;
            }
        }
    }
    EXPECT_FALSE(sets.empty());
}

}  // namespace
