/*
 * Runs the block comparison and the result box on a headless screen and reads the text back out of
 * the frame buffer. Prepare writes a file and a buffer, imports the buffer and selects the block;
 * the test then queues keys or mouse steps and calls the operation, which would otherwise wait for
 * input. A made-up font with distinct glyphs lets Line turn pixels into characters. The number of
 * steps still pending afterwards shows whether an input was used.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "app/program_state.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/text_drawing.h"
#include "tests/support/screen_reader.h"
#include "tests/support/test_env.h"
#include "views/blocks/block_operations.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kBox = 0xFF404040;
constexpr uint32_t kTitle = 0xFFC8C8C8;
constexpr uint32_t kLine = 0xFFA0A0A0;

// A font whose 256 glyphs all differ, the blank one being ' ', so that the screen reads back as text.
Bytes DistinctFont() {
    // 256 glyphs of 32 bytes each. Only the first two bytes of a glyph are set, and they alone
    // identify the character.
    Bytes font(8192);
    for (int c = 0; c < 256; c++) {
        // Each of the 8 bits becomes a pair of equal bits in a 16-bit row, so no two codes share a
        // row, and the XOR makes the space all blank. For 'A', 0x41 ^ 0x20 is 0x61 with bits 0, 5
        // and 6 set, which gives the row 0x3C03, stored as 0x03 and 0x3C.
        unsigned bits = static_cast<unsigned>(c) ^ 0x20, row = 0;
        for (int k = 0; k < 8; k++)
            if (bits & (1u << k)) row |= 3u << (2 * k);
        font[32 * c] = static_cast<uint8_t>(row);
        font[32 * c + 1] = static_cast<uint8_t>(row >> 8);
    }
    return font;
}

class BlockReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        // The random part keeps test runs that go on at the same time out of each other's
        // directories.
        dir = fs::temp_directory_path() / ("kavel-compare-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        programDir = dir.string() + "/";
        HeadlessReset();
        ResetProgramState();
        copyBufferId = 0xC0DE;
        font = DistinctFont();
        fontBuffer = font;
        // Both halves of the buffer hold the same glyphs, so text reads back the same whichever
        // half it is drawn from.
        fontBuffer.insert(fontBuffer.end(), font.begin(), font.end());
        currentFont = EditorFont();
    }
    void TearDown() override {
        // Closes whatever a test left open, including after a failed ASSERT, before the directory
        // is removed.
        for (int n = 1; n <= 255; n++)
            if (FileIsOpen(n)) FileClose(n);
        fs::remove_all(dir);
        programDir.clear();
        fontBuffer.clear();
        currentFont = nullptr;
    }
    // The open file holds two bytes and then `block`, which is selected; `buffer` is imported.
    void Prepare(const Bytes& block, const Bytes& buffer, uint64_t fileBytesOfBlock = UINT64_MAX) {
        // fileBytesOfBlock limits how much of the block is really in the file, while the selection
        // keeps its full size. With a block of 60 and a limit of 50 the file has 52 bytes and the
        // selection runs from 3 to 62, ten bytes past the end.
        const size_t inFile = static_cast<size_t>(std::min<uint64_t>(fileBytesOfBlock, block.size()));
        Bytes file(2 + inFile, 0x55);
        std::copy_n(block.begin(), inFile, file.begin() + 2);
        WriteBytes(dir / "data.bin", file);
        ASSERT_EQ(FileOpen(inputFile, (dir / "data.bin").string(), FileMode::ReadWrite), 0);
        WriteBytes(dir / "shared.tmp", buffer);
        ASSERT_EQ(ImportBlock(), kBlockDone);
        // Set after the import, so that the selection is exactly this one whatever the import did
        // to the state. Both ends are inclusive and count from 1: a block of 50 bytes after the
        // two leading ones is 3 to 52.
        editState = EditState{};
        editState.blockStart = 3;
        editState.blockEnd = 2 + block.size();
        editState.cursorPos = 1;
    }
    std::string Line(int x, int y, int cells, uint32_t fg, uint32_t bg) const {
        std::string s = ReadCells(FrameBuffer(), kScreenWidth, x, y, cells, fg, bg, font);
        // Drops trailing blanks. On a line of nothing but blanks the search gives npos, and adding
        // 1 wraps to 0, so the result is empty.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::string ReportLine(int y) const { return Line(100, y, 50, kLine, kBox); }

    fs::path dir;
    Bytes font;
};

Bytes Slice50() {
    Bytes b(50);
    // The values run from 1 to 148 without a repeat or a zero, so a shifted read or one that
    // returned zeros could not pass for a match.
    for (size_t i = 0; i < b.size(); i++) b[i] = static_cast<uint8_t>(3 * i + 1);
    return b;
}

// A block of `size` bytes and a buffer that agrees with it at `matches` places.
Bytes WithMatches(size_t size, size_t matches, Bytes* buffer) {
    Bytes block(size, 0x11);
    *buffer = Bytes(size, 0x22);
    // Spreads the matches evenly over the block. The indexes are distinct as long as matches is
    // not above size: for 999 of 1000 they are 0 to 998, which leaves the last byte different.
    for (size_t i = 0; i < matches; i++) (*buffer)[i * size / matches] = 0x11;
    return block;
}

TEST_F(BlockReportTest, ReportGivesSizesCountsAndVerdicts) {
    std::mt19937 gen(3);
    Bytes data(40000);
    for (auto& b : data) b = static_cast<uint8_t>(gen());
    Bytes chunkEdges = data;
    // These are the last byte of the first 16384-byte chunk and the first byte of the second, so a
    // comparison that skipped or repeated a byte at the seam would not count exactly 2
    // differences.
    chunkEdges[16383] ^= 1;
    chunkEdges[16384] ^= 1;
    Bytes b39, b41, b37, b999, b1, b0;
    // 39, 41 and 37 of 200 are 19.5, 20.5 and 18.5 percent. The expected 20, 20 and 18 show that a
    // half goes to the even neighbour.
    Bytes m39 = WithMatches(200, 39, &b39), m41 = WithMatches(200, 41, &b41), m37 = WithMatches(200, 37, &b37);
    Bytes m999 = WithMatches(1000, 999, &b999), m1 = WithMatches(1000, 1, &b1);
    Bytes m0(64, 1);
    b0 = Bytes(64, 2);
    const Bytes fifty = Slice50(), head40(fifty.begin(), fifty.begin() + 40);
    Bytes pastEnd = fifty;
    // The ten added zeros are not written to the file, because the case passes 50 as inFile; they
    // match what a read past the end must supply.
    pastEnd.resize(60, 0);
    struct Case {
        const char* what;
        Bytes block, buffer;
        // An empty string is checked too: that line of the report must be blank.
        std::vector<std::string> lines;  // from y 96 on, 16 pixels apart
        uint64_t inFile = UINT64_MAX;
    };
    const Case cases[] = {
        {"identical", fifty, fifty, {"Block and buffer are the same size", "Blocks are identical", ""}},
        {"buffer is the head of the block", fifty, head40,
         {"Block is 10 bytes larger than buffer", "Comparing buffer with first 40 bytes of block",
          "Could not find any other difference", ""}},
        {"empty buffer", Bytes(30, 9), {},
         {"Block is 30 bytes larger than buffer", "Comparing buffer with first 0 bytes of block",
          "Could not find any other difference", ""}},
        {"larger buffer", Bytes(20, 4), Bytes(25, 4),
         {"Buffer is 5 bytes larger than block", "Comparing block with first 20 bytes of buffer",
          "Could not find any other difference", ""}},
        {"across chunk edges", data, chunkEdges,
         {"Block and buffer are the same size", "39998 bytes matched. 2 bytes differed.", "Blocks are 100% similar"}},
        {"999 of 1000", m999, b999, {"Block and buffer are the same size", "999 bytes matched. 1 bytes differed.",
                                     "Blocks are 100% similar"}},
        {"19.5 rounds to 20", m39, b39, {"Block and buffer are the same size", "39 bytes matched. 161 bytes differed.",
                                         "Blocks are 20% similar"}},
        {"20.5 rounds to 20", m41, b41, {"Block and buffer are the same size", "41 bytes matched. 159 bytes differed.",
                                         "Blocks are 20% similar"}},
        {"18.5 rounds to 18", m37, b37, {"Block and buffer are the same size", "37 bytes matched. 163 bytes differed.",
                                         "Blocks have barely a 18% in common"}},
        {"0.1 rounds to 0", m1, b1, {"Block and buffer are the same size", "1 bytes matched. 999 bytes differed.",
                                     "Blocks have barely a 0% in common"}},
        {"nothing matches", m0, b0, {"Block and buffer are the same size", "Blocks are completely different", ""}},
        {"block past the end reads zeros", pastEnd, pastEnd,
         {"Block and buffer are the same size", "Blocks are identical", ""}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        Prepare(c.block, c.buffer, c.inFile);
        HeadlessKeys("\r");
        EXPECT_EQ(CompareBlock(), kBlockDone);
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << "the key closes the report";
        EXPECT_EQ(Line(100, 64, 20, kTitle, kBox), "REPORT OF COMPARISON");
        for (size_t i = 0; i < c.lines.size(); i++) EXPECT_EQ(ReportLine(96 + 16 * static_cast<int>(i)), c.lines[i]) << i;
        EXPECT_EQ(Line(304, 200, 6, 0xFF000000, 0xFF808080), "  OK") << "the button caption";
        EXPECT_EQ(currentFont, EditorFont()) << "the caller's font comes back";
    }
}

TEST_F(BlockReportTest, AQuickComparisonShowsNoProgressAndLeavesTheKeyToTheReport) {
    Prepare(Bytes(100000, 7), Bytes(100000, 7));
    // If the comparison had looked at the keyboard, it would have taken this key as an interrupt,
    // and the report would have had none left to close it.
    HeadlessKeys("x");
    EXPECT_EQ(CompareBlock(), kBlockDone);
    EXPECT_EQ(ReportLine(112), "Blocks are identical");
    EXPECT_EQ(ReportLine(128), "");
}

TEST_F(BlockReportTest, ResultBoxShowsEachCodesMessageUntilAKeyOrItsButton) {
    struct Case {
        uint8_t code;
        std::string message, caption;
    };
    const Case cases[] = {
        {1, "No block selected!", "OK, sorry!"},
        {2, "Can't write to Kavel directory!", "Oh! :("},
        {3, "No copy buffer available", "Sorry, I forgot"},
        {4, "Writing to file is not allowed", "Oops!"},
        {5, "Nothing to import!", "Uh, oh..."},
        {6, "Unknown error #6", "OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        HeadlessReset();
        // The caption is centred on x 320 with cells 8 pixels wide, and the button starts 8 pixels
        // before it. For "Oops!" that puts the button at 292 and the text at 300.
        const int buttonX = 312 - 4 * static_cast<int>(c.caption.size());
        // Odd codes are closed by a key and even ones by a press inside the button, so both ways
        // out are covered.
        if (c.code % 2) HeadlessKeys("q");
        else HeadlessMouse(buttonX + 4, 150, 1);
        ShowBlockResult(c.code);
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
        EXPECT_EQ(Line(320 - 4 * static_cast<int>(c.message.size()), 112, static_cast<int>(c.message.size()), kTitle, kBox),
                  c.message);
        EXPECT_EQ(Line(buttonX + 8, 146, static_cast<int>(c.caption.size()), 0xFF000000, 0xFF808080), c.caption);
        // The box must take its button away again, or a later dialog would find it still
        // registered.
        EXPECT_EQ(buttonCount, 0);
    }
}

TEST_F(BlockReportTest, ResultCodeZeroShowsNothing) {
    // Fills the screen with one colour that any drawing would disturb; the key must also stay in
    // the queue, since a box that does not appear waits for nothing.
    std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, 0x12345678u);
    HeadlessKeys("q");
    ShowBlockResult(kBlockDone);
    EXPECT_EQ(HeadlessPendingSteps(), 1u);
    EXPECT_TRUE(std::all_of(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight,
                            [](uint32_t p) { return p == 0x12345678u; }));
}

TEST_F(BlockReportTest, AKeyAtAProgressUpdateInterruptsTheComparison) {
    Prepare(Bytes(200000, 7), Bytes(200000, 8));
    HeadlessSetClockStep(0.03);  // the fourth chunk's clock reading is the first more than 0.1 s on
    HeadlessKeys("xy");          // x interrupts at that update, y answers "Press any key"
    EXPECT_EQ(CompareBlock(), kBlockDone);
    EXPECT_EQ(HeadlessPendingSteps(), 0u);
    // Four chunks of 16384 are done when the key is seen, so the report must say 134464 bytes.
    EXPECT_EQ(ReportLine(112), std::to_string(200000 - 4 * 16384) + " bytes left to compare");
    EXPECT_EQ(ReportLine(128), "Comparison interrupted!  Press any key...");
    EXPECT_FALSE(FileIsOpen(2)) << "the buffer file is closed";
}

}  // namespace
