/*
 * Checks the composition count at two levels: the counting itself, in order and by worker threads,
 * and the page that shows it as a chart or as a list of figures. The counting tests compare
 * against Model, a plain one-pass count over the bytes in memory, so that chunk borders and thread
 * order cannot affect the expected values. The page tests queue clicks, idle passes and keys, run
 * the page until the script ends it, and then read text and pixels off the screen. Idle passes
 * matter because the page counts one chunk a pass and needs time to finish before the next step.
 */
#include <algorithm>
#include <cstdint>
#include <random>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "app/command_dispatch.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "tools/composition_analysis.h"
#include "tools/composition_workers.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kPage = 0xFF404040;
constexpr uint32_t kFigures = 0xFFC8C8C8;
constexpr uint32_t kBar = 0xFF8CB48C;

// The seed fixes the sequence, so a failure repeats with the same bytes. About a quarter of them
// are FF and the rest lie between 0 and 5.
Bytes RandomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes b(n);
    // Few distinct values, so that the cursor's value is found many times.
    for (auto& x : b) x = static_cast<uint8_t>(gen() % 4 == 0 ? 0xFF : gen() % 6);
    return b;
}

// What the count must give: every offset of the bytes from `start` to `end` (1-based, clipped to
// the file) starts one value.
CompositionCount Model(const Bytes& file, uint64_t start, uint64_t end, uint8_t width, uint32_t cursorValue) {
    CompositionCount m;
    m.valueWidth = width;
    m.cursorValue = cursorValue;
    // Clipping comes first, so a range that starts past the end gives no values and a maximum of
    // 0.
    end = std::min<uint64_t>(end, file.size());
    const uint32_t size = ValueSize(width);
    // Offsets count from 1, and a value must end inside the range. For bytes 5 to 7, words start
    // at 5 and 6, while a double word at 5 would need byte 8 and is not counted.
    for (uint64_t p = start; p + size - 1 <= end; p++) {
        uint32_t v = 0;
        // The lowest byte comes first: the bytes FF 01 make the word 01FF, which is 511.
        for (uint32_t k = 0; k < size; k++) v |= static_cast<uint32_t>(file[p - 1 + k]) << (8 * k);
        if (v == cursorValue) m.cursorValueCount++;
        m.bins[ValueBin(v, width)]++;
    }
    m.binMax = *std::max_element(std::begin(m.bins), std::end(m.bins));
    return m;
}

class CompositionTest : public ProgramDirTest {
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
    // Counts to the end, as the page does one chunk per pass; the passes taken.
    static int CountAll(CompositionCount& c) {
        int passes = 0;
        // The limit on passes turns a count that never finishes into a failed check in the caller
        // instead of a test that hangs.
        while (c.bytesRemaining > 0 && passes < 100000) {
            CountCompositionChunk(c, inputFile);
            passes++;
        }
        return passes;
    }
    // Runs the page; the script given before must leave it.
    static void RunPage() {
        // A failed ASSERT leaves only this helper; the calling test goes on with its own checks.
        ASSERT_NO_THROW(RunCompositionAnalysis());
        EXPECT_EQ(buttonCount, 0);
    }
    static void Idle(int polls) {
        ScriptStep s;
        s.kind = ScriptStep::Idle;
        s.polls = polls;
        HeadlessScript({s});
    }
    // One press on a page option and its release; the buttons' poll and the page each read the
    // mouse once a pass, so each state is given twice.
    static void Click(int x, int y) {
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
        HeadlessMouse(x, y, 0);
    }
    std::string Trimmed(int x, int y, int cells, uint32_t fg, uint32_t bg) const {
        std::string s = ScreenText(x, y, cells, fg, bg);
        // If all cells are blank, the search returns npos, and npos + 1 wraps to 0, so the result
        // is an empty string.
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
    std::string FiguresRow(int row) const {
        // The list has twelve rows, 16 pixels apart: row 0 is at y 50 and row 11 at y 226.
        return Trimmed(32, 50 + 16 * row, static_cast<int>(kFiguresCells), kFigures, kPage);
    }
    std::string Button() const { return ScreenText(548, 238, 8, 0xFF000000, 0xFF808080); }
};

TEST_F(CompositionTest, CountsEveryOffsetOfFileAndBlockAcrossChunks) {
    const Bytes file = RandomBytes(3 * kCompositionChunk + 5, 7);
    struct Range {
        const char* what;
        uint64_t start, end;
    };
    // Ends are inclusive, while the count takes a length, hence the + 1 in the call below. The
    // lengths fall just above, just below and across multiples of the chunk, where a value that
    // straddles a border could be lost or counted twice.
    const uint64_t n = file.size(), c = kCompositionChunk;
    const Range ranges[] = {
        {"whole file", 1, n},
        {"one chunk and four bytes", 1, c + 4},
        {"block across two chunk borders", 100, 2 * c + 3},
        {"block of one chunk less one byte", 9, 9 + c - 2},
        {"block running past the end", n - 10, n + 5000},
        {"block wholly past the end", n + 3, n + 9},
        {"three bytes", 5, 7},
        {"one byte", 5, 5},
    };
    for (const Range& r : ranges) {
        for (uint8_t width = 0; width < 3; width++) {
            SCOPED_TRACE(std::string(r.what) + ", width " + std::to_string(width));
            Open(file);
            // Uses the first byte of the range, so a byte count finds it at least once. A start at
            // or past the last byte falls back to the first byte of the file. The mask then cuts
            // the value to the width being counted.
            const uint32_t cursorValue = file[r.start < n ? r.start - 1 : 0] | file[1] << 8;
            CompositionCount count;
            count.valueWidth = width;
            count.cursorValue = cursorValue & ValueWidthMask(width);
            StartCompositionCount(count, r.start, static_cast<int64_t>(r.end - r.start + 1));
            CountAll(count);
            const CompositionCount m = Model(file, r.start, r.end, width, count.cursorValue);
            EXPECT_EQ(count.bytesRemaining, 0);
            EXPECT_EQ(count.cursorValueCount, m.cursorValueCount);
            EXPECT_EQ(count.binMax, m.binMax);
            EXPECT_TRUE(std::equal(std::begin(count.bins), std::end(count.bins), std::begin(m.bins)));
        }
    }
    // The values of a range: its length, less 1 for words and 3 for double words.
    for (uint8_t width = 0; width < 3; width++) {
        Open(RandomBytes(kCompositionChunk + 4, 1));
        CompositionCount count;
        count.valueWidth = width;
        StartCompositionCount(count, 1, kCompositionChunk + 4);
        // The four bytes beyond one chunk need a second pass. For double words the sum below must
        // be chunk + 4 - 3, or chunk + 1, which holds only if the values across the border are
        // counted exactly once.
        EXPECT_EQ(CountAll(count), 2);
        int64_t values = 0;
        for (int64_t b : count.bins) values += b;
        EXPECT_EQ(values, kCompositionChunk + 4 - (ValueSize(width) - 1));
    }
}

// Workers taking chunks in turn add up to the count in order, whatever the chunk and thread
// counts; a range that the file ends inside is handed back to the count in order.
TEST_F(CompositionTest, WorkersCountWhatTheCountInOrderGives) {
    const Bytes file = RandomBytes(20000, 9);
    const uint64_t n = file.size();
    struct Range {
        uint64_t start, end;
        bool inFile;
    };
    // Bytes 5 to 6 and the single byte 5 are too short for a double word but still lie in the
    // file, so the workers must finish them with zero values and not hand them back.
    const Range ranges[] = {{1, n, true}, {2, n - 1, true}, {7, 9, true}, {5, 6, true}, {5, 5, true},
                            {n - 10, n + 5000, false}, {n + 3, n + 9, false}};
    Open(file);
    for (const Range& r : ranges) {
        // A chunk of 7 bytes puts many borders inside the file, and 4093 does not divide 20000, so
        // the last piece is a short one.
        for (uint32_t chunk : {7u, 1000u, 4093u, kCompositionChunk}) {
            for (int threads : {1, 3}) {
                for (uint8_t width = 0; width < 3; width++) {
                    SCOPED_TRACE("range " + std::to_string(r.start) + ".." + std::to_string(r.end) + ", chunk " +
                                 std::to_string(chunk) + ", threads " + std::to_string(threads) + ", width " +
                                 std::to_string(width));
                    CompositionCount count;
                    count.valueWidth = width;
                    count.cursorValue = (file[6] | file[7] << 8 | 0xFF0000u) & ValueWidthMask(width);
                    StartCompositionCount(count, r.start, static_cast<int64_t>(r.end - r.start + 1));
                    CompositionWorkers workers(count, inputFile, threads, chunk);
                    bool inOrder = false;
                    // If the workers stall, the loop ends after a minute and the checks below
                    // fail, because the count is neither handed back nor complete.
                    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
                    while (std::chrono::steady_clock::now() < giveUp) {
                        // False means that the range must be counted in order. This is tested
                        // before bytesRemaining, since such a count has no worker result to
                        // compare.
                        if (!workers.Collect(count)) {
                            inOrder = true;
                            break;
                        }
                        if (count.bytesRemaining == 0) break;
                        std::this_thread::sleep_for(std::chrono::microseconds(200));
                    }
                    ASSERT_EQ(inOrder, !r.inFile);
                    // The figures of handed-back ranges are not compared here; the test of the
                    // count in order covers them.
                    if (inOrder) continue;
                    const CompositionCount m = Model(file, r.start, r.end, width, count.cursorValue);
                    EXPECT_EQ(count.bytesRemaining, 0);
                    EXPECT_EQ(count.cursorValueCount, m.cursorValueCount);
                    EXPECT_EQ(count.binMax, m.binMax);
                    EXPECT_TRUE(std::equal(std::begin(count.bins), std::end(count.bins), std::begin(m.bins)));
                }
            }
        }
    }
    // Workers stopped long before the end leave at once.
    const Bytes large = RandomBytes(4 << 20, 3);
    Open(large);
    CompositionCount count;
    // Four threads on one-byte chunks have over four million pieces to take. The block below ends
    // without a single Collect, so the destructor has to stop the threads while they are at work.
    StartCompositionCount(count, 1, static_cast<int64_t>(large.size()));
    { CompositionWorkers early(count, inputFile, 4, 1); }
    EXPECT_EQ(CompositionThreads(1 << 20), 1);
    EXPECT_GE(CompositionThreads(int64_t{1} << 30), 1);
    EXPECT_LE(CompositionThreads(int64_t{1} << 30), 8);
}

TEST_F(CompositionTest, EmptyOrTooShortRangesCountNothing) {
    // A double word needs four bytes, so even the three-byte file holds none. The count must still
    // reach zero bytes remaining, or the page would never finish.
    for (size_t length : {0, 1, 3}) {
        Open(Bytes(length, 0xAB));
        CompositionCount count;
        count.valueWidth = 2;
        StartCompositionCount(count, 1, static_cast<int64_t>(length));
        CountAll(count);
        EXPECT_EQ(count.binMax, 0) << length;
        EXPECT_EQ(count.bytesRemaining, 0) << length;
    }
}

TEST_F(CompositionTest, TextsOfTheChartAndTheList) {
    // Up to 99999 the number is shown in full, below 100 million in thousands and from there in
    // millions. The rest is cut off and not rounded: 99999999 gives 99999K.
    const std::pair<int64_t, const char*> labels[] = {
        {0, "0"}, {99999, "99999"}, {100000, "100K"}, {123456, "123K"},
        {99999999, "99999K"}, {100000000, "100M"}, {123456789, "123M"},
    };
    for (const auto& [max, text] : labels) EXPECT_EQ(CompositionMaxLabel(max), text) << max;

    CompositionCount c;
    c.cursorValue = 200;
    c.cursorValueCount = 3;
    c.bins[0] = 11;
    c.bins[255] = 4000000000LL;
    EXPECT_EQ(CompositionFiguresLine(c, 0), "Byte 200 was found 3 times");
    EXPECT_EQ(CompositionFiguresLine(c, 1), "");
    EXPECT_EQ(CompositionFiguresLine(c, 2), "0: 11");
    EXPECT_EQ(CompositionFiguresLine(c, 257), "255: 4000000000");
    c.valueWidth = 1;
    EXPECT_EQ(CompositionFiguresLine(c, 2), "0-255: 11");
    EXPECT_EQ(CompositionFiguresLine(c, 257), "65280-65535: 4000000000");
    c.valueWidth = 2;
    c.cursorValue = 4294967295u;
    EXPECT_EQ(CompositionFiguresLine(c, 0), "DWord 4294967295 was found 3 times");
    EXPECT_EQ(CompositionFiguresLine(c, 3), ": 0");

    // The cursor value line fits before the option icons, or goes on in the empty line below it.
    struct Long {
        uint32_t value;
        int64_t found;
        const char* line0;
        const char* line1;
    } longLines[] = {
        {1094795585u, 16385, "DWord 1094795585 was found 16385 times", ""},
        {1094795585u, 100000, "DWord 1094795585 was found", "100000 times"},
        {4294967295u, 9223372036854775807LL, "DWord 4294967295 was found", "9223372036854775807 times"},
        {7, 1000000000, "DWord 7 was found 1000000000 times", ""},
    };
    for (const Long& l : longLines) {
        c.cursorValue = l.value;
        c.cursorValueCount = l.found;
        EXPECT_EQ(CompositionFiguresLine(c, 0), l.line0);
        EXPECT_EQ(CompositionFiguresLine(c, 1), l.line1);
        EXPECT_LE(CompositionFiguresLine(c, 0).size(), kFiguresCells);
    }
}

TEST_F(CompositionTest, ChartShowsBarsAxesAndMaximumWhenFinished) {
    Bytes file(600, 7);
    file.insert(file.end(), 400, 200);
    Open(file);
    Idle(150);
    HeadlessKeys("\x1b");
    RunPage();
    EXPECT_EQ(ScreenText(36, 92, 3, 0xFFF0F0F0, kPage), "600");
    EXPECT_EQ(ScreenText(52, 192, 1, 0xFFF0F0F0, kPage), "0");
    EXPECT_EQ(ScreenText(436, 150, 8, 0xFFC8C8C8, 0xFF1E3C1E), "Finished");
    EXPECT_EQ(Button(), "   OK   ");
    // Bin 7: the full 100 pixels; bin 200: 400 * 100 / 600 = 66; an empty bin: the base pixel only.
    EXPECT_EQ(ReadPixel(65 + 7, 99) & 0xFFFFFF, kBar & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(65 + 7, 98) & 0xFFFFFF, kPage & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(65 + 200, 199 - 66) & 0xFFFFFF, kBar & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(65 + 200, 199 - 67) & 0xFFFFFF, kPage & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(65, 199) & 0xFFFFFF, kBar & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(65, 198) & 0xFFFFFF, kPage & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(64, 150) & 0xFFFFFF, 0xF0F0F0u);
}

TEST_F(CompositionTest, EmptyFileFinishesWithAxesAndZeroMaximum) {
    Open({});
    Idle(150);
    HeadlessKeys("\r");
    EXPECT_TRUE(RunMenuCommand(14));  // as the Data menu runs it
    EXPECT_EQ(buttonCount, 0);
    // The largest bin is 0 here, so bar heights cannot be scaled by it; bins still show their base
    // pixel.
    EXPECT_EQ(ScreenText(52, 92, 1, 0xFFF0F0F0, kPage), "0");
    EXPECT_EQ(ScreenText(436, 150, 8, 0xFFC8C8C8, 0xFF1E3C1E), "Finished");
    EXPECT_EQ(ReadPixel(65 + 128, 199) & 0xFFFFFF, kBar & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(65 + 128, 198) & 0xFFFFFF, kPage & 0xFFFFFF);
}

TEST_F(CompositionTest, WordFiguresOfThreeFFBytes) {
    Open({0xFF, 0xFF, 0xFF});
    Click(505, 75);   // Word
    Click(345, 125);  // Figures
    Idle(150);
    HeadlessKeys(std::string(kKeyEnd) + "\x1b");
    RunPage();
    // The last twelve lines: bins 244..255, the last one at the bottom and no down arrow.
    EXPECT_EQ(FiguresRow(0), "62464-62719: 0");
    EXPECT_EQ(FiguresRow(11), "65280-65535: 2");
    EXPECT_EQ(ScreenText(24, 50, 1, kFigures, kPage), "\x1e");
    EXPECT_EQ(ScreenText(24, 226, 1, kFigures, kPage), " ");

    HeadlessReset();
    Click(505, 75);
    Click(345, 125);
    Idle(150);
    HeadlessKeys("\x1b");
    RunPage();
    EXPECT_EQ(FiguresRow(0), "Word 65535 was found 2 times");
    EXPECT_EQ(FiguresRow(1), "");
    EXPECT_EQ(FiguresRow(2), "0-255: 0");
    // An arrow is shown only where the list goes on: none above at the top, one below.
    EXPECT_EQ(ScreenText(24, 50, 1, kFigures, kPage), " ");
    EXPECT_EQ(ScreenText(24, 226, 1, kFigures, kPage), "\x1f");
}

TEST_F(CompositionTest, ALongCursorValueLineIsShownWholeAndClearedWithThePage) {
    // 16388 bytes hold 16388 - 3 = 16385 double words, all of them 0x41414141 = 1094795585. The
    // resulting line fills 38 cells of 8 pixels from x 32 and so reaches x 335, while the last bar
    // of the chart is at x 320. Pixels 321 to 335 therefore show whether the long line was
    // cleared.
    Open(Bytes(16388, 'A'));
    Click(505, 95);   // DWord
    Click(345, 125);  // Figures
    Idle(150);
    Click(345, 105);  // Graphic
    HeadlessKeys("\x1b");
    RunPage();
    // Only the chart is left: nothing of the long line stays right of it.
    for (int x = 321; x <= 335; x++)
        for (int y = 50; y <= 65; y++) ASSERT_EQ(ReadPixel(x, y), kPage) << x << "," << y;

    HeadlessReset();
    Click(505, 95);
    Click(345, 125);
    Idle(150);
    HeadlessKeys("\x1b");
    RunPage();
    EXPECT_EQ(FiguresRow(0), "DWord 1094795585 was found 16385 times");
}

TEST_F(CompositionTest, FiguresScrollKeys) {
    Bytes file;
    // Neighbouring byte values occur a different number of times, from 1 to 7, so their lines
    // differ in the count as well as in the label.
    for (int i = 0; i < 256; i++) file.insert(file.end(), static_cast<size_t>(i % 7 + 1), static_cast<uint8_t>(i));
    Open(file);
    struct Case {
        std::string keys;
        int top;  // the line shown on the first row
    };
    // A page is twelve lines and the last top line is 258 - 12 = 246. Six times Up from there
    // gives 240, and a page further would be 252, so the list must stop at 246.
    const Case cases[] = {
        {kKeyUp, 0}, {kKeyHome, 0}, {kKeyPageUp, 0}, {kKeyDown, 1}, {std::string(kKeyDown) + kKeyDown + kKeyUp, 1},
        {kKeyPageDown, 12}, {std::string(kKeyPageDown) + kKeyPageUp, 0}, {kKeyEnd, 246}, {std::string(kKeyEnd) + kKeyDown, 246},
        {std::string(kKeyEnd) + kKeyPageDown, 246}, {std::string(kKeyEnd) + kKeyUp + kKeyUp + kKeyUp + kKeyUp + kKeyUp + kKeyUp + kKeyPageDown, 246},
        {std::string(kKeyEnd) + kKeyUp + kKeyUp, 244}, {std::string(kKeyEnd) + kKeyHome, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.top);
        HeadlessReset();
        Click(345, 125);
        Idle(150);
        HeadlessKeys(c.keys + "\x1b");
        RunPage();
        CompositionCount m = Model(file, 1, file.size(), 0, file[0]);
        EXPECT_EQ(FiguresRow(0), CompositionFiguresLine(m, c.top));
        EXPECT_EQ(FiguresRow(11), CompositionFiguresLine(m, c.top + 11));
    }
}

TEST_F(CompositionTest, ScrollKeysDoNothingInGraphicMode) {
    Open(Bytes(10, 1));
    Idle(150);
    HeadlessKeys(std::string(kKeyPageDown) + kKeyEnd);
    Click(345, 125);
    Idle(150);
    HeadlessKeys("\x1b");
    RunPage();
    EXPECT_EQ(FiguresRow(0), "Byte 1 was found 10 times");
}

TEST_F(CompositionTest, RangeOptionsFollowTheBlock) {
    Bytes file(100, 5);
    std::fill(file.begin() + 10, file.begin() + 20, 9);
    Open(file);
    // Positions count from 1, so 11 is the first of the 9s and makes 9 the cursor's value.
    editState.cursorPos = 11;
    editState.blockStart = 11;
    editState.blockEnd = 30;  // ten 9s and ten 5s
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> clicks;
        bool block;
        const char* fives;  // how often 5 is counted
    };
    const Case cases[] = {
        {"a block is counted at first", {}, true, "5: 10"},
        {"whole file", {{345, 55}}, true, "5: 90"},
        {"whole file, then the block", {{345, 55}, {345, 75}}, true, "5: 10"},
        {"no block: Block only does nothing", {{345, 75}}, false, "5: 90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessReset();
        // The block is set once before the loop and not restored, so the case without a block has
        // to stay the last one.
        if (!c.block) editState.blockStart = editState.blockEnd = 0;
        for (auto [x, y] : c.clicks) Click(x, y);
        Click(345, 125);
        Idle(150);
        HeadlessKeys("\x1b");
        RunPage();
        // All ten 9s lie inside the block, so this line is the same for either range; only the
        // count of 5s tells them apart.
        EXPECT_EQ(FiguresRow(0), "Byte 9 was found 10 times");
        EXPECT_EQ(FiguresRow(2 + 5), c.fives);
    }
}

TEST_F(CompositionTest, ButtonReadsCancelWhileCountingAndEitherLeaves) {
    const Bytes file = RandomBytes(8 * kCompositionChunk, 3);
    Open(file);
    HeadlessSetClockStep(0.2);  // a progress update on every pass
    // Three passes are not enough for eight chunks, so ESC leaves in the middle of the count: the
    // progress bar is coloured at its left end and still dark at its right end.
    Idle(3);
    HeadlessKeys("\x1b");
    RunPage();
    EXPECT_EQ(Button(), " Cancel ");
    EXPECT_EQ(ReadPixel(341, 158) & 0xFFFFFF, settings.colours[kSelectedOptionBackground] & 0xFFFFFF);
    EXPECT_EQ(ReadPixel(594, 158) & 0xFFFFFF, 0x202020u);

    // The button leaves too, while counting and once finished; a click on the chosen width restarts.
    for (int idle : {1, 200}) {
        HeadlessReset();
        HeadlessSetClockStep(0.2);
        Idle(idle);
        // The script holds no ESC, so the page can only return because this press was taken by the
        // button.
        HeadlessMouse(560, 240, 1);
        RunPage();
    }
    HeadlessReset();
    Open(Bytes(10, 1));
    Idle(150);
    Click(505, 55);
    HeadlessKeys("\x1b");
    RunPage();
    // After 150 idle passes the button would read OK for ten bytes. Cancel shows that the click on
    // the width already chosen started the count again.
    EXPECT_EQ(Button(), " Cancel ");
}

}  // namespace
