/*
 * Tests copying byte ranges between numbered open files, finding and creating temporary files, and
 * reversing strings. Each fixture test works in its own new directory, which programDir points to
 * so that temporary names are looked for there. File positions count from 1 and a range includes
 * its end, so the expected contents are worked out with that shift. Write faults are switched on
 * through a global counter that has to be switched off again.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <vector>

#include "platform/file_faults.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;

class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("kavel-files-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(dir);
        // The slash is needed because this is a plain string prefix rather than a path object.
        programDir = dir.string() + "/";
    }
    void TearDown() override {
        // A failed ASSERT leaves a test early, so an armed fault or an open file can still be
        // around here. Both are cleared before the directory is removed.
        InjectWriteFailure(-1);
        for (int n = 1; n <= 255; n++)
            if (FileIsOpen(n)) FileClose(n);
        fs::remove_all(dir);
        programDir.clear();
    }
    // The same size and seed give the same bytes on each run, so a failure can be repeated;
    // different seeds keep source and target apart.
    static std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
        std::mt19937 gen(seed);
        std::vector<uint8_t> v(n);
        for (auto& b : v) b = static_cast<uint8_t>(gen());
        return v;
    }
    fs::path dir;
};

struct RangeCase {
    uint64_t start, end, destPos;
};

TEST_F(FileUtilsTest, CopyFileRangeWritesInPlaceAcrossChunkEdges) {
    const std::vector<uint8_t> source = Pattern(50000, 1), target = Pattern(60000, 2);
    const RangeCase cases[] = {
        {100, 99, 7},           // ends before it starts: nothing
        {5, 5, 1},              // one byte
        {1, 16384, 1000},       // exactly one chunk
        {3, 16387, 30000},      // one chunk and one byte
        {1000, 40999, 12345},   // several chunks
        {49001, 50000, 59501},  // lengthens the destination
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end << " at " << c.destPos);
        WriteBytes(dir / "src", source);
        WriteBytes(dir / "dst", target);
        ASSERT_EQ(FileOpen(2, (dir / "src").string(), FileMode::ReadOnly), 0);
        ASSERT_EQ(FileOpen(3, (dir / "dst").string(), FileMode::ReadWrite), 0);
        EXPECT_EQ(CopyFileRange(2, c.start, c.end, 3, c.destPos), 0);
        FileClose(2);
        FileClose(3);
        std::vector<uint8_t> expected = target;
        if (c.end >= c.start) {
            // Both ends count, so 5..5 is one byte. In the last case 1000 bytes go to position
            // 59501 and end at 60500, which lengthens the 60000-byte target by 500.
            uint64_t n = c.end - c.start + 1;
            if (expected.size() < c.destPos - 1 + n) expected.resize(c.destPos - 1 + n);
            std::copy_n(source.begin() + static_cast<long>(c.start - 1), n, expected.begin() + static_cast<long>(c.destPos - 1));
        }
        EXPECT_EQ(ReadBytes(dir / "dst"), expected);
    }
}

// Both ways the platform copies: in the kernel between two files, and through a buffer where the
// kernel refuses (an overlapping move down inside one file). Each is several copy steps long.
TEST_F(FileUtilsTest, CopyFileRangeCopiesManyStepsInTheKernelAndThroughABuffer) {
    // The odd remainder makes the last of the four steps a partial one.
    const uint64_t size = 3 * kFileCopyStep + 4321;
    const std::vector<uint8_t> source = Pattern(size, 4);
    WriteBytes(dir / "src", source);
    WriteBytes(dir / "dst", Pattern(100, 5));
    ASSERT_EQ(FileOpen(2, (dir / "src").string(), FileMode::ReadWrite), 0);
    ASSERT_EQ(FileOpen(3, (dir / "dst").string(), FileMode::ReadWrite), 0);
    EXPECT_EQ(CopyFileRange(2, 1, size, 3, 1, kSyncNext), 0);
    EXPECT_EQ(FileLength(3), size);
    // Moves the data down by 1000 bytes within one file. Source and destination overlap, so
    // copying has to run from the front, or bytes would be overwritten before they are read.
    EXPECT_EQ(CopyFileRange(2, 1001, size, 2, 1), 0);
    FileClose(2);
    FileClose(3);
    EXPECT_EQ(ReadBytes(dir / "dst"), source);
    std::vector<uint8_t> moved(source.begin() + 1000, source.end());
    // The move does not shorten the file, so its last 1000 bytes stay where they were and appear
    // twice.
    moved.insert(moved.end(), source.end() - 1000, source.end());
    EXPECT_EQ(ReadBytes(dir / "src"), moved);
}

TEST_F(FileUtilsTest, CopyFileRangeFailsOnAShortSourceAndOnAFailedWrite) {
    const uint64_t size = 2 * kFileCopyStep + 20000;  // three copy steps
    WriteBytes(dir / "src", Pattern(size, 3));
    WriteBytes(dir / "dst", {});
    ASSERT_EQ(FileOpen(2, (dir / "src").string(), FileMode::ReadWrite), 0);
    ASSERT_EQ(FileOpen(3, (dir / "dst").string(), FileMode::ReadWrite), 0);
    EXPECT_NE(CopyFileRange(2, 1, size + 1, 3, 1), 0) << "a range past the source's end is not copied as zeros";
    // Twelve bytes are asked for, the last one past the end. They would land at size - 15 to size
    // - 4, so the copy cannot lengthen the file and supply the missing byte itself.
    EXPECT_NE(CopyFileRange(2, size - 10, size + 1, 2, size - 15), 0) << "nor through the buffer";
    // An unsigned length of 1 - 100 + 1 would wrap to a huge number, so the order of the ends has
    // to be tested before subtracting.
    EXPECT_EQ(CopyFileRange(2, 100, 1, 3, 1), 0) << "an end far below the start copies nothing";
    // The number is how many writes succeed before one fails, so the failure falls in the first,
    // second and third step in turn.
    for (int okWrites : {0, 1, 2}) {
        InjectWriteFailure(okWrites);
        EXPECT_NE(CopyFileRange(2, 1, size, 3, 1), 0) << okWrites;
        InjectWriteFailure(-1);
    }
    // Three writes are allowed and three are enough, which confirms that the loop above reached
    // the last step.
    InjectWriteFailure(3);
    EXPECT_EQ(CopyFileRange(2, 1, size, 3, 1), 0);
}

TEST_F(FileUtilsTest, FreeTempNamesSkipTakenNumbersInUpperCaseHex) {
    EXPECT_EQ(FindFreeTempName(), "x0.tmp");
    WriteBytes(dir / "x0.tmp", {});
    WriteBytes(dir / "x1.tmp", {});
    EXPECT_EQ(FindFreeTempName(), "x2.tmp");
    // With 0 to 9 taken, the next number is ten, which has to appear as the digit A.
    for (int n = 2; n <= 9; n++) WriteBytes(dir / ("x" + std::to_string(n) + ".tmp"), {});
    EXPECT_EQ(FindFreeTempName(), "xA.tmp");
}

TEST_F(FileUtilsTest, CreateFreeTempFileClaimsANewFileAndLeavesTakenOnesAlone) {
    WriteBytes(dir / "x0.tmp", {7, 7});
    fs::create_directory(dir / "x1.tmp");  // a name held by something that is not a file
    EXPECT_EQ(CreateFreeTempFile(5), "x2.tmp");
    EXPECT_TRUE(FileIsOpen(5));
    // Shows that the file was opened for writing under the given number, not just created.
    EXPECT_EQ(FileWrite(5, 1, "ab", 2), 0);
    FileClose(5);
    EXPECT_EQ(ReadBytes(dir / "x2.tmp"), (std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(ReadBytes(dir / "x0.tmp"), (std::vector<uint8_t>{7, 7}));
    // Closing does not free the name: x2.tmp still exists, so the search moves on.
    EXPECT_EQ(CreateFreeTempFile(5), "x3.tmp");
    FileClose(5);
}

TEST_F(FileUtilsTest, CreateFreeTempFileGivesUpWhenTheDirectoryTakesNoFiles) {
    // No name can be created in a directory that does not exist, so the search has to end instead
    // of trying further numbers.
    programDir = (dir / "missing").string() + "/";
    EXPECT_EQ(CreateFreeTempFile(5), "");
    EXPECT_FALSE(FileIsOpen(5));
}

TEST(ReverseString, ReversesBytes) {
    EXPECT_EQ(ReverseString(std::string("\x01\x02\x03\x04", 4)), std::string("\x04\x03\x02\x01", 4));
    EXPECT_EQ(ReverseString(""), "");
    // The length is given because a string built from the bare literal would stop at the zero
    // byte.
    EXPECT_EQ(ReverseString(std::string("a\0b", 3)), std::string("b\0a", 3));
}

}  // namespace
