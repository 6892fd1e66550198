#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tools/value_counts.h"

namespace {

// Bytes of two values only, so that the value under test starts often; lengths around the
// 8- and 16-byte steps, and values with bytes above the size that can never start.
TEST(ValueCounts, MatchAPlainCount) {
    std::mt19937 gen(5);
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> p(gen() % 80);
        for (auto& b : p) b = gen() % 2 ? 0x00 : 0xA5;
        const size_t size = size_t{1} << (gen() % 3);
        uint32_t value = 0;
        for (size_t k = 0; k < size; k++) value |= uint32_t{gen() % 2 ? 0x00u : 0xA5u} << (8 * k);
        if (round % 7 == 0) value |= 0x100u << (8 * (size - 1)) & 0xFFFFFFFFu;

        int64_t bins[256] = {}, wantBins[256] = {}, want = 0;
        for (size_t i = 0; i + size <= p.size(); i++) {
            uint32_t v = 0;
            for (size_t k = 0; k < size; k++) v |= uint32_t{p[i + k]} << (8 * k);
            want += v == value;
        }
        for (uint8_t b : p) wantBins[b]++;
        AddByteCounts(p.data(), p.size(), bins);
        ASSERT_EQ(CountValueStarts(p.data(), p.size(), value, size), want) << p.size() << " " << size << " " << value;
        ASSERT_TRUE(std::equal(bins, bins + 256, wantBins)) << p.size();
    }
}

}  // namespace
