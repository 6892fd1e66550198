#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/recovery/edit_recovery.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "tools/search_runner.h"
#include "views/blocks/block_operations.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const std::string& bytes) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    // Read as unsigned, because a negative char would give a negative index into digits.
    for (unsigned char c : bytes) {
        if (!out.empty()) out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string RowsText(const std::vector<SearchRow>& rows) {
    std::string out;
    for (const SearchRow& r : rows) out += r.typeName + "=" + Hex(r.findBytes) + ";";
    return out;
}

// A whole number gets rows only for the widths that hold it, widest first. 255 still fits an
// unsigned byte, 1e10 is too large for four bytes, and 1.5 has only float rows. FFFFFFFFFFFFFFFFh
// is read as -1, hence FF throughout the integer rows and BF as the top byte of both floats.
TEST(SearchRows, NumbersBecomeEveryWidthThatHoldsThem) {
    struct Case {
        const char* text;
        const char* rows;
    } cases[] = {
        {"255",
         "QWord=FF 00 00 00 00 00 00 00;BE QWord=00 00 00 00 00 00 00 FF;DWord=FF 00 00 00;BE DWord=00 00 00 FF;"
         "Word=FF 00;BE Word=00 FF;Byte=FF;32bit Float=00 00 7F 43;64bit Float=00 00 00 00 00 E0 6F 40;"},
        {"1.5", "32bit Float=00 00 C0 3F;64bit Float=00 00 00 00 00 00 F8 3F;"},
        {"1e10",
         "QWord=00 E4 0B 54 02 00 00 00;BE QWord=00 00 00 02 54 0B E4 00;32bit Float=F9 02 15 50;"
         "64bit Float=00 00 00 20 5F A0 02 42;"},
        {"FFFFFFFFFFFFFFFFh",
         "QWord=FF FF FF FF FF FF FF FF;BE QWord=FF FF FF FF FF FF FF FF;DWord=FF FF FF FF;BE DWord=FF FF FF FF;"
         "Word=FF FF;BE Word=FF FF;Byte=FF;32bit Float=00 00 80 BF;64bit Float=00 00 00 00 00 00 F0 BF;"},
        // Outside the signed 64-bit range there are no integer rows, only the float ones.
        {"1e19", "32bit Float=23 C7 0A 5F;64bit Float=00 3D 91 60 E4 58 E1 43;"},
        {"inf", "64bit Float=00 00 00 00 00 00 F0 7F;"},
        {"9223372036854775807",
         "QWord=FF FF FF FF FF FF FF 7F;BE QWord=7F FF FF FF FF FF FF FF;32bit Float=00 00 00 5F;"
         "64bit Float=00 00 00 00 00 00 E0 43;"},
    };
    for (const Case& c : cases) EXPECT_EQ(RowsText(BuildSearchRows(c.text, "", kOn, kOff)), c.rows) << c.text;

    auto find = [](const char* text, const char* type) {
        for (const SearchRow& r : BuildSearchRows(text, "", kOn, kOff))
            if (r.typeName == type) return Hex(r.findBytes);
        return std::string("none");
    };
    // Above the signed 32-bit maximum, yet it has a row: 4000000000 is EE6B2800 unsigned, stored
    // low byte first.
    EXPECT_EQ(find("4000000000", "DWord"), "00 28 6B EE");
    EXPECT_EQ(find("-2147483648", "DWord"), "00 00 00 80");
    EXPECT_EQ(find("-32768", "Word"), "none");
    EXPECT_EQ(find("-32767", "Word"), "01 80");
    EXPECT_EQ(find("-128", "Byte"), "80");
    EXPECT_EQ(find("256", "Byte"), "none");

    struct Value {
        const char* text;
        // A trailing h, o or b selects the base, so 1B is binary 1 and not hex 27; &H is accepted
        // in front. Text that is not read as a number, 0x20 included, gives 0.
        double value;
    } values[] = {{"10h", 16}, {"17o", 15}, {"101b", 5}, {"1B", 1}, {"", 0}, {"  42  ", 42},
                  {"0x20", 0}, {"zz", 0}, {"-7", -7}, {"&H1F", 31}, {"2.5e1", 25}, {"-10h", -16}};
    for (const Value& v : values) EXPECT_EQ(ReadSearchNumber(v.text).value, v.value) << v.text;
    // Compared as integers because a double cannot hold 9223372036854775807; it rounds to the next
    // power of two.
    EXPECT_EQ(ReadSearchNumber("9223372036854775807").integer, INT64_MAX);
    EXPECT_EQ(ReadSearchNumber("-9223372036854775808").integer, INT64_MIN);
}

TEST(SearchRows, ReplacingKeepsOnlyWidthsThatHoldBothNumbers) {
    std::vector<SearchRow> rows = BuildSearchRows("255", "256", kOn, kOn);
    std::string types;
    for (const SearchRow& r : rows) types += r.typeName + ",";
    // 255 fits a byte but 256 does not, so the Byte row goes while the float rows stay.
    EXPECT_EQ(types, "QWord,BE QWord,DWord,BE DWord,Word,BE Word,32bit Float,64bit Float,");
    EXPECT_EQ(Hex(rows[4].replaceBytes), "00 01");
    EXPECT_EQ(Hex(rows[5].replaceBytes), "01 00");

    // Text gives a single row with its letters unchanged even with case off; folding is left to
    // the search.
    rows = BuildSearchRows("Ab c", "xyz", kOff, kOn);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].findBytes, "Ab c");
    EXPECT_EQ(rows[0].replaceBytes, "xyz");
    EXPECT_EQ(rows[0].typeName, "String");
}

class SearchFileTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        copyBufferId = 0x5EA;
    }
    void TearDown() override {
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    void Open(const Bytes& bytes) { OpenDataFile(bytes); }
    Bytes File() const { return ReadBytes(dir / "data.bin"); }
    std::string Message() const { return ScreenText(32, 232, 20, 0xFFB4B4B4, 0xFF404040); }
    // The run's first pass waits for the button that started it to be released.
    static void Started() { HeadlessMouse(0, 0, 0); }
    static void Click(int x, int y) {
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
    }
};

// Nearest match by looking at every position, as the chunked search must find it.
SearchHit NaiveSearch(const Bytes& file, const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                      bool numeric, bool caseSensitive, bool backward) {
    // Only text with case off is folded, a-z to A-Z; numbers compare byte for byte.
    auto fold = [&](uint8_t c) { return !numeric && !caseSensitive && c >= 'a' && c <= 'z' ? c - 32 : c; };
    auto at = [&](int64_t s, const std::string& p) {
        // Positions count from 1, so s - 1 is the index. A pattern that would run past the file
        // fails here before a byte is read.
        if (s < 1 || s - 1 + static_cast<int64_t>(p.size()) > static_cast<int64_t>(file.size())) return false;
        for (size_t k = 0; k < p.size(); k++)
            if (fold(file[s - 1 + k]) != fold(static_cast<uint8_t>(p[k]))) return false;
        return true;
    };
    SearchHit best;
    for (size_t r = 0; r < rows.size(); r++) {
        const std::string& p = rows[r].findBytes;
        int64_t len = static_cast<int64_t>(p.size());
        if (len == 0) continue;
        if (!backward) {
            // Starts one past the cursor, so a match under the cursor is passed over, and the last
            // byte of a match must lie inside the range.
            for (int64_t s = cursor + 1; s + len - 1 <= range.end; s++)
                if (at(s, p)) {
                    // Strictly nearer only: when several widths match at one position, the lowest
                    // row wins.
                    if (best.row == 0 || s < best.position) best = {s, static_cast<int>(r + 1)};
                    break;
                }
        } else {
            // A number must end before the cursor, while text need only start before it. With the
            // cursor at 10, four number bytes can start at 6 at the latest, three letters at 9.
            int64_t lastEnd = numeric ? cursor - 1 : cursor + static_cast<int64_t>(rows[0].findBytes.size()) - 2;
            for (int64_t s = lastEnd - len + 1; s >= range.start; s--)
                if (at(s, p)) {
                    if (best.row == 0 || s > best.position) best = {s, static_cast<int>(r + 1)};
                    break;
                }
        }
    }
    return best;
}

// Random files of few distinct bytes, with the patterns planted around the chunk and read borders.
TEST_F(SearchFileTest, ChunkedSearchFindsWhatAFullScanFinds) {
    std::mt19937 gen(7);
    const uint8_t alphabet[] = {0x00, 0x01, 0xFF, 'a', 'A', 'b', 'B'};
    struct Mode {
        const char* find;
        bool numeric, caseSensitive;
    } modes[] = {{"aBa", false, false}, {"aBa", false, true}, {"256", true, false}, {"255", true, false}, {"1", true, false}};
    for (const Mode& mode : modes) {
        std::vector<SearchRow> rows = BuildSearchRows(mode.find, "", mode.numeric, kOff);
        for (int round = 0; round < 3; round++) {
            Bytes file(kSearchRead + 30000 + gen() % 10000);
            // Three bytes in four are 00 or 01, so short patterns also turn up by chance, not only
            // where they are planted.
            for (auto& b : file) b = alphabet[gen() % 4 == 0 ? 2 + gen() % 5 : gen() % 2];
            for (int k = 0; k < 30; k++) {
                const SearchRow& r = rows[gen() % rows.size()];
                // From 12 before the border to 11 after it, so patterns straddle it at varying
                // offsets.
                int64_t border = (k % 2 ? kSearchRead : 16384) + static_cast<int64_t>(gen() % 24) - 12;
                for (size_t i = 0; i < r.findBytes.size() && border + i < file.size(); i++)
                    file[border + i] = static_cast<uint8_t>(r.findBytes[i]);
            }
            Open(file);
            const int64_t size = static_cast<int64_t>(file.size());
            for (int q = 0; q < 20; q++) {
                SearchRange range{1, size};
                if (q % 3 == 1) range = {static_cast<int64_t>(gen() % 20000) + 1, size - static_cast<int64_t>(gen() % 9000)};
                // Even rounds start within 10 of a border, odd ones anywhere in the file.
                int64_t cursor = q % 2 == 0 ? (q % 4 ? kSearchRead : 16384) + static_cast<int64_t>(gen() % 20) - 10
                                            : static_cast<int64_t>(gen() % file.size()) + 1;
                // The narrowed range may not contain the chosen cursor, and the naive scan does
                // not compare forward hits with range.start.
                cursor = std::clamp(cursor, range.start, range.end);
                for (bool backward : {false, true}) {
                    SearchHit want = NaiveSearch(file, rows, range, cursor, mode.numeric, mode.caseSensitive, backward);
                    SearchHit got = backward ? SearchBackward(rows, range, cursor, mode.numeric, mode.caseSensitive)
                                             : SearchForward(rows, range, cursor, mode.numeric, mode.caseSensitive);
                    ASSERT_EQ(got.position, want.position)
                        << mode.find << " cursor " << cursor << (backward ? " backward" : " forward");
                    ASSERT_EQ(got.row, want.row) << mode.find << " cursor " << cursor;
                }
            }
        }
    }
}

// A search over several chunks reads the later ones ahead; it finds each match in turn around
// the chunk borders as a full scan does, and stops at the range's end.
TEST_F(SearchFileTest, ALongSearchFindsEveryMatchInTurn) {
    std::mt19937 gen(8);
    for (const char* find : {"aBa", "256"}) {
        const bool numeric = find[0] == '2';
        std::vector<SearchRow> rows = BuildSearchRows(find, "", numeric, kOff);
        Bytes file(3 * kSearchRead + 90000, 0x11);
        // Matches at the first border and well into the fourth chunk: the way from the ones to
        // the others goes through two chunks in vain and then through chunks read ahead.
        for (int64_t border : {kSearchRead, 3 * kSearchRead + 50000}) {
            for (int k = 0; k < 3; k++) {
                const std::string& r = rows[gen() % rows.size()].findBytes;
                const int64_t at = border - static_cast<int64_t>(gen() % 40) + 20;
                std::copy(r.begin(), r.end(), file.begin() + at);
            }
        }
        Open(file);
        const SearchRange range{1, static_cast<int64_t>(file.size()) - 3000};
        int64_t cursor = 0;
        int found = 0;
        for (;;) {
            const SearchHit want = NaiveSearch(file, rows, range, cursor, numeric, false, false);
            const SearchHit got = SearchForward(rows, range, cursor, numeric, kOff);
            ASSERT_EQ(got.position, want.position) << find << " after " << cursor;
            ASSERT_EQ(got.row, want.row) << find << " after " << cursor;
            if (got.row == 0) break;
            cursor = got.position;
            ASSERT_LT(++found, 200);
        }
        EXPECT_GE(found, 4) << find;
    }
}

TEST_F(SearchFileTest, RangeEdgesAndFileEnd) {
    // Matches whose last byte is the range's last byte, or that start on its first, also one
    // chunk and a byte apart.
    const int64_t size = 16385 + 40;
    Bytes file(size, '.');
    auto put = [&](int64_t pos) { std::copy_n("xyz", 3, file.begin() + pos - 1); };
    put(20);
    put(20 + 16385 - 3);
    Open(file);
    std::vector<SearchRow> rows = BuildSearchRows("xyz", "", kOff, kOff);
    // Covers 20 to 16404: the first match starts on its first byte and the second, at 16402, ends
    // on its last.
    SearchRange range{20, 20 + 16385 - 1};
    EXPECT_EQ(SearchForward(rows, range, 20, kOff, kOff).position, 20 + 16385 - 3);
    EXPECT_EQ(SearchBackward(rows, range, range.end, kOff, kOff).position, 20 + 16385 - 3);
    EXPECT_EQ(SearchBackward(rows, range, 20 + 16385 - 3, kOff, kOff).position, 20);
    // One byte less at either end: the first match starts at the excluded 20, the second ends at
    // the excluded 16404.
    EXPECT_EQ(SearchForward(rows, {21, range.end - 1}, 20, kOff, kOff).row, 0);
    // A pattern that would need bytes past the end of the file is not there, not even as zeros.
    Open(Bytes{1, 2, 3, 0});
    std::vector<SearchRow> zeros = BuildSearchRows("0", "", kOn, kOff);
    EXPECT_EQ(SearchForward(zeros, {1, 10}, 1, kOn, kOff).row, 7);  // the Byte row at 4
    // A number found backward must end before the cursor, so the zero at 4 itself does not count.
    EXPECT_EQ(SearchBackward(zeros, {1, 4}, 4, kOn, kOff).row, 0);
    // An empty text never matches.
    EXPECT_EQ(SearchForward(BuildSearchRows("", "", kOff, kOff), {1, 4}, 0, kOff, kOff).row, 0);
}

TEST_F(SearchFileTest, FindRunReportsTheRowAndMovesBetweenMatches) {
    Bytes file(40000, 0x11);
    const Bytes ff{0xFF, 0, 0, 0};
    // FF and three zeros at position 16381 fit DWord, Word and Byte; a QWord would need four more
    // zeros, and DWord is the lowest of the rows left.
    std::copy(ff.begin(), ff.end(), file.begin() + 16380);
    file[30000] = 0xFF;
    Open(file);
    // The entry search comes before the first key is read, so Escape alone is enough for one find.
    HeadlessKeys("\x1b");
    RunFind("255", kOn, kOff, 0);
    EXPECT_EQ(editState.cursorPos, 16381u);
    EXPECT_EQ(Message(), "DWord found         ");
    EXPECT_EQ(buttonCount, 0);

    // The entry pass finds the Byte; Enter finds nothing more and leaves the cursor there.
    HeadlessKeys("\r");
    HeadlessKeys("\x1b");
    RunFind("255", kOn, kOff, 0);
    EXPECT_EQ(editState.cursorPos, 30001u);
    EXPECT_EQ(Message(), "No more matches!    ");

    // Next finds nothing; Previous goes back; Done leaves.
    Started();
    Click(330, 230);
    Click(430, 230);
    Click(540, 230);
    editState.cursorPos = 30001;
    RunFind("255", kOn, kOff, 0);
    EXPECT_EQ(editState.cursorPos, 16381u);
    EXPECT_LE(HeadlessPendingSteps(), 1u);  // Done's release
}

TEST_F(SearchFileTest, FindWithinBlockAndCase) {
    Open(Bytes{'a', 'b', 'c', 'A', 'B', 'C', 'a', 'B', 'c', 'x'});
    struct Case {
        uint8_t caseSensitive;
        uint64_t cursor, blockStart, blockEnd;
        uint8_t scope;
        // Position expected for the cursor, 0 when nothing is found. The file holds abc at 1, 4
        // and 7 in different case. In the block 4 to 9 the match at 4 lies under the cursor and is
        // skipped; with the block ending at 8, the one at 7 no longer fits.
        uint64_t want;
        const char* message;
    } cases[] = {
        {kOff, 1, 0, 0, 0, 4, "String found"},
        {kOn, 1, 0, 0, 0, 0, "No more matches!"},
        // Outside the block the cursor first goes to its start, so a match there is passed over.
        {kOff, 10, 4, 9, 1, 7, "String found"},
        {kOff, 10, 4, 8, 1, 0, "No more matches!"},
    };
    for (const Case& c : cases) {
        editState.cursorPos = c.cursor;
        editState.blockStart = c.blockStart;
        editState.blockEnd = c.blockEnd;
        HeadlessKeys("\x1b");
        RunFind("abc", kOff, c.caseSensitive, c.scope);
        // Even a failed block search leaves the cursor at the block start, while a failed search
        // of the whole file leaves it alone.
        uint64_t expected = c.want ? c.want : (c.scope == 1 ? c.blockStart : c.cursor);
        EXPECT_EQ(editState.cursorPos, expected) << c.message;
        EXPECT_EQ(TrimBlanks(Message()), c.message);
    }
}

constexpr int kChangeX = 350, kBackX = 430, kForwardX = 490, kDoneX = 560, kButtonY = 240;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST_F(SearchFileTest, AdjustingTheFieldSizeMovesTheRest) {
    struct Case {
        const char* file;
        const char* find;
        const char* replace;
        const char* result;
        uint64_t cursor;
    } cases[] = {
        {"12ab34", "ab", "xyz", "12xyz34", 3},
        {"-abc", "ab", "xyzw", "-xyzwc", 2},  // the file is shorter than the replacement once the match is out
        {"--abcd--", "abcd", "Q", "--Q--", 3},
        {"-ab", "ab", "0123456789", "-0123456789", 2},
    };
    for (const Case& c : cases) {
        Open(Of(c.file));
        // These marks must come through unchanged although bytes around them move.
        editState.blockStart = 5;
        editState.blockEnd = 6;
        editState.cursorPos = 1;
        Started();
        Click(kChangeX, kButtonY);
        HeadlessKeys("\x1b");
        // Mode 255 takes the found bytes out and puts the replacement in at its own length; mode
        // 0, used further down, overwrites in place.
        RunSearchReplace(c.find, c.replace, kOff, kOn, 0, 255);
        EXPECT_EQ(File(), Of(c.result)) << c.file;
        EXPECT_EQ(editState.cursorPos, c.cursor);
        EXPECT_EQ(editState.blockStart, 5u);
        EXPECT_EQ(editState.blockEnd, 6u);
        EXPECT_EQ(editState.fileSize, std::string(c.result).size());
        // The replaced match is used up: Change waits for the next search.
        EXPECT_EQ(buttonTable[0].disabled, kButtonDisabled);
        EXPECT_EQ(TrimBlanks(Message()), "String found");
    }
}

// A Change that adjusts the field size, as the user sees it: the match taken out as a block, the
// file's first bytes copied, inserted at the cursor and overwritten with the replacement.
struct ChangeModel {
    Bytes file, copyBuffer;
};
ChangeModel ThreeSteps(Bytes f, uint64_t at, size_t matchLength, const std::string& replacement) {
    f.erase(f.begin() + static_cast<long>(at - 1), f.begin() + static_cast<long>(at - 1 + matchLength));
    Bytes copied(replacement.size(), 0);
    std::copy_n(f.begin(), std::min(copied.size(), f.size()), copied.begin());
    f.insert(f.begin() + static_cast<long>(at - 1), replacement.begin(), replacement.end());
    return {f, copied};
}

Bytes Filler(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>('0' + i * 7 % 10);
    return b;
}

TEST_F(SearchFileTest, AChangeOfLengthEndsAsTheThreeStepsWould) {
    struct Case {
        size_t fileLength;
        uint64_t at;
        const char* find;
        const char* replace;
    } cases[] = {
        {40000, 20001, "ab", "xyz12"},         // longer
        {40000, 20001, "abcd", "q"},           // shorter
        {40000, 20001, "abc", "XYZ"},          // equal
        {40000, 20001, "ab", ""},              // nothing in its place
        {40000, 1, "abc", "0123456"},          // at the start: the copied bytes come from after the match
        {40000, 3, "ab", "ABCDEFGH"},          // the copied bytes run over the cursor
        {40000, 39999, "ab", "xyz"},           // at the end
        {40000, 39997, "abcd", "q"},
        {40000, 16383, "abcd", "Q"},           // across the chunk edge
        {40000, 16384, "ab", "0123456789"},
        {32770, 16380, "abcdefgh", "Z"},       // the tail starts just past the edge
        {3, 2, "ab", "0123456789"},            // the file is shorter than the replacement once the match is out
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fileLength << " bytes, " << c.find << " at " << c.at << " -> " << c.replace);
        Bytes original = Filler(c.fileLength);
        const std::string find = c.find;
        std::copy(find.begin(), find.end(), original.begin() + static_cast<long>(c.at - 1));
        const ChangeModel model = ThreeSteps(original, c.at, find.size(), c.replace);
        Open(original);
        editState.cursorPos = c.at;
        editState.blockStart = 7;
        editState.blockEnd = 30000;
        int64_t rangeEnd = static_cast<int64_t>(c.fileLength);
        SearchRow row{find, c.replace, "String"};
        ASSERT_TRUE(ReplaceMatch(row, 255, rangeEnd).Done());
        EXPECT_EQ(File(), model.file);
        EXPECT_EQ(ReadBytes(dir / CopyBufferName()), model.copyBuffer);
        EXPECT_EQ(editState.cursorPos, c.at);
        EXPECT_EQ(editState.blockStart, 7u);
        EXPECT_EQ(editState.blockEnd, 30000u);
        EXPECT_EQ(editState.fileSize, model.file.size());
        EXPECT_EQ(editState.editableEnd, std::max<uint64_t>(model.file.size(), 1));
        EXPECT_EQ(rangeEnd, static_cast<int64_t>(model.file.size()));
        for (auto& e : std::filesystem::directory_iterator(dir))
            EXPECT_NE(e.path().filename().string()[0], 'j') << "a record was left";
    }
}

// The bytes after the match move once: a Change costs the write steps of one Remove of the
// same bytes, not of a Remove and an Insert.
TEST_F(SearchFileTest, AChangeOfLengthMovesTheTailOnce) {
    auto stepsToSucceed = [&](const std::function<bool()>& edit) {
        for (int writes = 0; writes < 200; writes++) {
            Bytes original = Filler(6 << 20);
            std::copy_n("abcd", 4, original.begin() + 100);
            Open(original);
            editState.cursorPos = 101;
            InjectWriteFailure(writes);
            bool done = edit();
            InjectWriteFailure(-1);
            RecoverInterruptedEdits(false);
            if (done) return writes;
        }
        return -1;
    };
    const int change = stepsToSucceed([] {
        int64_t rangeEnd = 6 << 20;
        return ReplaceMatch(SearchRow{"abcd", "xy", "String"}, 255, rangeEnd).Done();
    });
    const int remove = stepsToSucceed([] {
        editState.blockStart = 101;
        editState.blockEnd = 102;
        return RemoveBlock() == kBlockDone;
    });
    ASSERT_GT(remove, 6) << "the tail is moved in several steps";
    EXPECT_LE(change, remove + 6) << change << " write steps for a Change, " << remove << " for a Remove";
}

// Change and > over and over in a file much larger than a chunk, against the same edits made in memory.
TEST_F(SearchFileTest, ReplacingThroughAFileMatchesTheModel) {
    std::mt19937 gen(11);
    // With ab to abab the replacement contains the text sought, so the next search, one past the
    // cursor, finds its second half and the same spot keeps growing.
    struct Case {
        std::string find, replace;
        uint8_t mode;
    } cases[] = {{"abc", "Zz", 255}, {"ab", "abab", 255}, {"abc", "XYZ", 0}, {"aaa", "b", 0}};
    for (const Case& c : cases) {
        std::string model(50000, '.');
        for (auto& ch : model) ch = "ab.c"[gen() % 4];
        Open(Of(model));
        int64_t cursor = 1;
        const int changes = 60;
        Started();
        for (int i = 0; i < changes; i++) {
            // Change works once per search, so each one is followed by >.
            Click(kChangeX, kButtonY);
            Click(kForwardX, kButtonY);
        }
        HeadlessKeys("\x1b");
        // The first search runs from position 2; each Change leaves the cursor on the replacement.
        for (int i = 0; i <= changes; i++) {
            // The string counts from 0 and the cursor from 1, so this starts at the byte after the
            // cursor.
            size_t at = model.find(c.find, static_cast<size_t>(cursor));
            if (at == std::string::npos) break;
            cursor = static_cast<int64_t>(at) + 1;
            if (i == changes) break;
            if (c.mode == 255) model.replace(at, c.find.size(), c.replace);
            else model.replace(at, c.replace.size(), c.replace);
        }
        RunSearchReplace(c.find, c.replace, kOff, kOn, 0, c.mode);
        ASSERT_EQ(File(), Of(model)) << c.find << "->" << c.replace;
        EXPECT_EQ(editState.cursorPos, static_cast<uint64_t>(cursor));
        EXPECT_EQ(editState.fileSize, model.size());
    }
}

TEST_F(SearchFileTest, OverwritingPastTheEndLengthensTheFile) {
    Open(Of("..xyz"));
    editState.cursorPos = 1;
    Started();
    Click(kChangeX, kButtonY);
    HeadlessKeys("\x1b");
    RunSearchReplace("xyz", "12345", kOff, kOff, 0, 0);
    // The match at 3 has three bytes left to the end and the replacement needs five, so the file
    // grows from 5 to 7.
    EXPECT_EQ(File(), Of("..12345"));
    EXPECT_EQ(editState.fileSize, 7u);
    EXPECT_EQ(editState.editableEnd, 7u);

    // Numbers overwrite in their own width, case folding does not apply.
    Open(Bytes{0x11, 0x34, 0x12, 0x00, 0x00, 0x11});
    Started();
    Click(kChangeX, kButtonY);
    HeadlessKeys("\x1b");
    RunSearchReplace("1234h", "-2", kOn, kOff, 0, 0);
    // The file has no room for a QWord at 2, so the DWord row matches and -2 is written as four
    // bytes.
    EXPECT_EQ(File(), (Bytes{0x11, 0xFE, 0xFF, 0xFF, 0xFF, 0x11}));
}

// True when part can be read off whole from left to right with other bytes in between, so bytes
// written twice during a move do not count as a loss.
bool HoldsInOrder(const Bytes& whole, const Bytes& part) {
    size_t k = 0;
    for (uint8_t b : whole)
        if (k < part.size() && b == part[k]) k++;
    return k == part.size();
}

// A write that fails at any step of a Change stops the run with a message, and no byte of
// the file is lost.
TEST_F(SearchFileTest, FailedWritesStopTheRunAndLoseNothing) {
    struct Case {
        const char* find;
        const char* replace;
        uint8_t mode;
    } cases[] = {{"ab", "xyz", 255}, {"abcd", "q", 255}, {"ab", "xyz", 0}};
    std::string original(20000, '-');
    original.replace(17000, 4, "abcd");
    for (const Case& c : cases) {
        std::string expected = original;
        if (c.mode == 255) expected.replace(17000, std::string(c.find).size(), c.replace);
        else expected.replace(17000, std::string(c.replace).size(), c.replace);
        bool sawFailure = false;
        for (int writes = 0; writes < 12; writes++) {
            Open(Of(original));
            editState.blockStart = 3;
            editState.blockEnd = 9;
            Started();
            Click(kChangeX, kButtonY);
            HeadlessKeys("  \x1b");
            InjectWriteFailure(writes);
            RunSearchReplace(c.find, c.replace, kOff, kOn, 0, c.mode);
            InjectWriteFailure(-1);
            Bytes now = File();
            if (now == Of(expected)) {
                // Only the copy buffer, written once the file holds the edit, can still have failed.
                if (HeadlessPendingSteps() != 0) {
                    EXPECT_NE(ReadBytes(dir / CopyBufferName()), Of(std::string(std::string(c.replace).size(), '-')))
                        << "a failure was reported for a Change that was done, " << writes;
                }
                continue;
            }
            sawFailure = true;
            EXPECT_GT(HeadlessPendingSteps(), 0u) << "the failure was not reported, " << writes;
            EXPECT_EQ(editState.cursorPos, 17001u);
            EXPECT_EQ(editState.blockStart, 3u);
            EXPECT_EQ(editState.blockEnd, 9u);
            EXPECT_EQ(editState.fileSize, now.size());
            // Either every byte is still in the file, or the kept edit record finishes the step that stopped.
            if (!HoldsInOrder(now, Of(original))) {
                EXPECT_TRUE(RecoverInterruptedEdits(false)) << c.find << " lost bytes at write " << writes;
                Bytes after = File();
                EXPECT_TRUE(HoldsInOrder(after, Of(original)) || after == Of(expected)) << c.find << " at write " << writes;
            }
            HeadlessReset();
            for (auto& e : std::filesystem::directory_iterator(dir))
                if (e.path().filename().string()[0] == 'j') std::filesystem::remove(e.path());
        }
        EXPECT_TRUE(sawFailure) << c.find;
    }
}

}  // namespace
