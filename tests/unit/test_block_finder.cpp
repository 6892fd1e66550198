#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/text_drawing.h"
#include "shell/work_slice.h"
#include "tests/support/test_env.h"
#include "tools/block_finder.h"

namespace {

using Bytes = std::vector<uint8_t>;

class BlockFinderTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    void Open(const Bytes& bytes) { OpenDataFile(bytes); }
    static void Block(uint64_t start, uint64_t end) {
        editState.blockStart = start;
        editState.blockEnd = end;
    }
    std::string Message() const { return TrimBlanks(ScreenText(32, 232, 20, 0xFFB4B4B4, 0xFF404040)); }
    // Mouse reads that find no button down: the entry pass's search polls the buttons too.
    static void Released(int reads) {
        for (int i = 0; i < reads; i++) HeadlessMouse(0, 0, 0);
    }
    static void Click(int x, int y) {
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
    }
};

// The nearest other place holding the whole block, by comparing at every position.
int64_t NaiveCopy(const Bytes& file, uint64_t start, uint64_t end, uint64_t cursor, bool backward) {
    const int64_t size = static_cast<int64_t>(end - start + 1);
    auto copyAt = [&](int64_t q) {
        if (q == static_cast<int64_t>(start) || q + size - 1 > static_cast<int64_t>(file.size())) return false;
        return std::equal(file.begin() + q - 1, file.begin() + q - 1 + size, file.begin() + static_cast<int64_t>(start) - 1);
    };
    if (!backward) {
        for (int64_t q = static_cast<int64_t>(cursor) + 1; q <= static_cast<int64_t>(file.size()); q++)
            if (copyAt(q)) return q;
    } else {
        for (int64_t q = static_cast<int64_t>(cursor) - 1; q >= 1; q--)
            if (copyAt(q)) return q;
    }
    return 0;
}

TEST_F(BlockFinderTest, FindsTheNearestCopyAsAFullScanDoes) {
    std::mt19937 gen(5);
    HeadlessSetIdleLimit(1 << 30);  // the search polls the buttons with no script to read
    for (int round = 0; round < 30; round++) {
        Bytes file(30000 + gen() % 20000);
        const bool repetitive = round % 3 == 0;
        for (size_t i = 0; i < file.size(); i++) file[i] = repetitive ? static_cast<uint8_t>(i % 3 ? 7 : 9) : gen() % 3;
        const uint64_t sizes[] = {1, 2, 40, 1025, 1026, 1400};
        uint64_t size = sizes[gen() % 6];
        uint64_t start = 1 + gen() % (file.size() - size);
        // Copies around the chunk borders, some differing only in their last byte.
        for (int k = 0; k < 6; k++) {
            int64_t at = 16384 * (1 + gen() % 2) + static_cast<int64_t>(gen() % 2000) - 1000;
            if (at < 1 || at + static_cast<int64_t>(size) > static_cast<int64_t>(file.size())) continue;
            std::copy_n(file.begin() + static_cast<int64_t>(start) - 1, size, file.begin() + at - 1);
            if (k % 2) file[at - 1 + size - 1] ^= 1;
        }
        Open(file);
        Block(start, start + size - 1);
        for (int q = 0; q < 12; q++) {
            uint64_t cursor = q == 0 ? start : 1 + gen() % file.size();
            for (bool backward : {false, true}) {
                // The planted copies may have changed the block's own bytes: compare with the file as it is.
                ASSERT_EQ(FindBlockCopy(cursor, backward), NaiveCopy(file, start, start + size - 1, cursor, backward))
                    << "size " << size << " block " << start << " cursor " << cursor << (backward ? " back" : "");
            }
        }
    }
}

TEST_F(BlockFinderTest, FileRoutinesKeepToTheFile) {
    Bytes file = {0, 0, 'a', 'B', 'c', 0, 0, 'A', 'b', 'C'};
    Open(file);
    EXPECT_EQ(FindInFile("abc", 1, 10, 0), 3);
    EXPECT_EQ(FindInFile("abc", 4, 10, 0), 8);
    EXPECT_EQ(FindInFile("abc", 1, 10, 255), 0);
    EXPECT_EQ(FindInFile("abc", 4, 7, 0), 0);  // a start past `to` does not count
    // Backward, `from` is the last byte a match may occupy.
    EXPECT_EQ(FindInFile("abc", 10, 1, 0), 8);
    EXPECT_EQ(FindInFile("abc", 9, 1, 0), 3);
    EXPECT_EQ(FindInFile("abc", 9, 4, 0), 0);
    // Nothing before position 1 or after the end matches, not even zero bytes.
    EXPECT_EQ(FindInFile(std::string(3, '\0'), 10, 1, 255), 0);
    EXPECT_EQ(FindInFile(std::string("\0\0a", 3), 12, 1, 255), 1);
    EXPECT_EQ(FindInFile(std::string("C\0", 2), 1, 12, 255), 0);

    EXPECT_EQ(CompareFileRanges(3, 8, 3), 255);
    EXPECT_EQ(CompareFileRanges(1, 6, 2), 0);
    EXPECT_EQ(CompareFileRanges(1, 6, 0), 0);
    EXPECT_EQ(CompareFileRanges(1, 9, 3), 255);  // runs past the end

    // A large file: ranges equal over several steps, different in the last byte.
    Bytes big(50000);
    for (size_t i = 0; i < big.size(); i++) big[i] = static_cast<uint8_t>(i % 251);
    Open(big);
    EXPECT_EQ(CompareFileRanges(1, 251 * 20 + 1, 40000), 0);
    EXPECT_EQ(FindInFile(std::string{'\x05', '\x06'}, 50000, 1, 255), 251 * 199 + 6);
}

TEST_F(BlockFinderTest, RunMovesBetweenCopies) {
    Bytes file(100, '.');
    for (int at : {1, 20, 60}) std::copy_n("KEY", 3, file.begin() + at - 1);
    Open(file);
    Block(20, 22);
    editState.cursorPos = 20;
    Released(5);
    Click(330, 230);  // Next: none after 60
    HeadlessKeys("\x1b");
    RunFindBlock();
    EXPECT_EQ(editState.cursorPos, 60u);
    EXPECT_EQ(Message(), "No more matches!");
    EXPECT_EQ(buttonCount, 0);

    // Previous skips the block itself and finds the copy at position 1; then nothing is left before it.
    Released(5);
    Click(430, 230);
    HeadlessKeys("\x1b");
    RunFindBlock();
    EXPECT_EQ(editState.cursorPos, 1u);
    EXPECT_EQ(Message(), "Block found");
}

TEST_F(BlockFinderTest, DoneCancelsALongSearch) {
    Bytes file(200000);
    for (size_t i = 0; i < file.size(); i++) file[i] = static_cast<uint8_t>(i % 7);
    std::copy_n("UNIQUE", 6, file.begin());
    std::copy_n("UNIQUE", 6, file.begin() + 99);
    Open(file);
    Block(1, 6);
    editState.cursorPos = file.size();  // nothing lies after it, so the entry pass searches nothing
    HeadlessSetClockStep(kWorkSliceSeconds);  // the search polls after every chunk
    HeadlessMouse(0, 0, 0);
    HeadlessMouse(430, 230, 1);  // Previous starts a search from the end...
    HeadlessMouse(430, 230, 0);
    HeadlessMouse(540, 230, 1);  // ...that Done cancels after a chunk
    HeadlessMouse(540, 230, 0);
    Click(540, 230);             // a second Done leaves
    RunFindBlock();
    EXPECT_EQ(editState.cursorPos, file.size());
    EXPECT_EQ(Message(), "No more matches!");
    EXPECT_LE(HeadlessPendingSteps(), 1u);
}

}  // namespace
