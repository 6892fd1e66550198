#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "shell/fixed_text.h"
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

// Several needles of different lengths in one pass: the earliest start below the limit, and on a
// tie the needle listed first, as one search per needle would give.
TEST(ByteSearch, SeveralNeedlesGiveTheEarliestStartAndTheFirstNeedleOnATie) {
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
        for (size_t k = 1 + gen() % 4; k > 0; k--) {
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
        if (want.at != std::string_view::npos) ASSERT_EQ(got.row, want.row) << hay;
    }
}

}  // namespace
