#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_record.h"
#include "shell/edit_recovery.h"
#include "shell/edit_state.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

Bytes Random(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

class EditRecoveryTest : public ProgramDirTest {
protected:
    void Open(const std::string& name, const Bytes& bytes, bool writable = true) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        WriteBytes(dir / name, bytes);
        OpenExisting(name, writable);
    }
    void OpenExisting(const std::string& name, bool writable = true) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        inputPath = Path(name);
        ASSERT_EQ(FileOpen(inputFile, inputPath, writable ? FileMode::ReadWrite : FileMode::ReadOnly), 0);
        editState = EditState{};
        editState.fileName.Set(name);
        editState.fileWritable = writable ? kOn : kOff;
        HeadlessReset();
        HeadlessSetExecutableDir(dir.string());
    }
    // The record a Remove of first..last of the open file leaves when a kill stops it just after
    // the record was sealed; the file is not touched.
    std::string RecordRemove(const Bytes& file, uint64_t first, uint64_t last) {
        EditRecord r;
        r.oldLength = file.size();
        r.first = first;
        r.newLength = file.size() - (last - first + 1);
        r.dataLength = file.size() - last;
        r.targetPath = inputPath;
        EXPECT_TRUE(FileIdentityOf(inputFile, r.target));
        OpenEditRecord open = CreateEditRecord();
        EXPECT_NE(open.number, 0);
        EXPECT_EQ(FileWrite(open.number, kEditRecordHeaderBytes + 1, file.data() + last, r.dataLength), 0);
        EXPECT_EQ(SealEditRecord(open, r), 0);
        std::string name = open.name;
        KeepEditRecord(open);
        return name;
    }
    static Bytes Removed(Bytes file, uint64_t first, uint64_t last) {
        file.erase(file.begin() + static_cast<long>(first - 1), file.begin() + static_cast<long>(last));
        return file;
    }
    std::vector<std::string> Records() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string()[0] == 'j') names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static bool Said(const std::string& text) { return HeadlessTerminal().find(text) != std::string::npos; }
};

// However far the killed edit had got, the start finishes it exactly and removes its record.
TEST_F(EditRecoveryTest, TheOpenFilesEditIsFinishedFromAnyPointItReached) {
    const Bytes original = Random(70000, 1);
    const uint64_t first = 10001, last = 30000;
    const Bytes after = Removed(original, first, last);
    struct Point {
        const char* what;
        size_t movedBytes;  // of the tail, already written at `first`
        bool cut;
    } points[] = {
        {"not yet touched", 0, false},
        {"a part of the tail moved", 16384, false},
        {"the whole tail moved", 40000, false},
        {"moved and cut: only the record was left", 40000, true},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        Open("data.bin", original);
        const std::string record = RecordRemove(original, first, last);
        ASSERT_EQ(FileWrite(inputFile, first, original.data() + last, p.movedBytes), 0);
        if (p.cut) ASSERT_EQ(FileSetLength(inputFile, after.size()), 0);
        EXPECT_TRUE(RecoverInterruptedEdits(true));
        EXPECT_EQ(ReadBytes(dir / "data.bin"), after);
        EXPECT_TRUE(Records().empty());
        EXPECT_TRUE(Said("Finished an interrupted edit of 'data.bin': 40000 bytes written from position 10001, "
                         "the file now holds 50000 bytes."));
    }
}

TEST_F(EditRecoveryTest, ARecordOfAnotherFileWaitsForThatFile) {
    const Bytes a = Random(30000, 2), b = Random(30000, 3);
    Open("a.bin", a);
    const std::string record = RecordRemove(a, 5, 20000);
    Open("b.bin", b);
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(ReadBytes(dir / "b.bin"), b);
    EXPECT_EQ(Records(), std::vector<std::string>{record});
    EXPECT_TRUE(Said(record + " holds an interrupted edit of '" + Path("a.bin") + "'"));
    HeadlessReset();
    EXPECT_FALSE(RecoverInterruptedEdits(false));
    EXPECT_EQ(HeadlessTerminal(), "") << "between edits, other files' records are not named";

    // A new file under the old name is another file, even where it gets the old one's number.
    fs::remove(dir / "a.bin");
    Open("a.bin", b);
    EXPECT_FALSE(RecoverInterruptedEdits(false));
    EXPECT_EQ(ReadBytes(dir / "a.bin"), b);
    EXPECT_EQ(Records(), std::vector<std::string>{record});
}

// A record that does not fit the file as it is now is never applied, and it stays for a look.
TEST_F(EditRecoveryTest, ARecordThatCannotBeAppliedIsKeptAndReported) {
    const Bytes original = Random(30000, 4);
    struct Case {
        const char* what;
        void (*spoil)(const fs::path& record, const fs::path& file);
        const char* said;
    } cases[] = {
        {"the file grew since",
         [](const fs::path&, const fs::path& file) { fs::resize_file(file, 31000); },
         "the file's length changed since"},
        {"the file shrank below the new length",
         [](const fs::path&, const fs::path& file) { fs::resize_file(file, 100); },
         "the file's length changed since"},
        {"a flipped bit in the header",
         [](const fs::path& record, const fs::path&) {
             Bytes r = ReadBytes(record);
             r[45] ^= 0x08;
             WriteBytes(record, r);
         },
         "is damaged and was not applied"},
        {"a flipped bit in the saved bytes",
         [](const fs::path& record, const fs::path&) {
             Bytes r = ReadBytes(record);
             r[kEditRecordHeaderBytes + 700] ^= 0x01;
             WriteBytes(record, r);
         },
         "its saved bytes are damaged"},
        {"the saved bytes cut short",
         [](const fs::path& record, const fs::path&) { fs::resize_file(record, kEditRecordHeaderBytes + 100); },
         "its saved bytes are damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Records()) fs::remove(dir / name);
        Open("data.bin", original);
        const std::string record = RecordRemove(original, 101, 200);
        c.spoil(dir / record, dir / "data.bin");
        const Bytes spoiled = ReadBytes(dir / "data.bin");
        const Bytes recordBytes = ReadBytes(dir / record);
        OpenExisting("data.bin");
        EXPECT_FALSE(RecoverInterruptedEdits(true));
        EXPECT_EQ(ReadBytes(dir / "data.bin"), spoiled);
        EXPECT_EQ(ReadBytes(dir / record), recordBytes);
        EXPECT_TRUE(Said(c.said)) << HeadlessTerminal();
    }

    for (const std::string& name : Records()) fs::remove(dir / name);
    Open("data.bin", original);
    const std::string record = RecordRemove(original, 101, 200);
    OpenExisting("data.bin", false);
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_TRUE(Said("the file is open for read only; it is kept in " + record + "."));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), original);
    HeadlessReset();
    EXPECT_FALSE(RecoverInterruptedEdits(false));
    EXPECT_EQ(HeadlessTerminal(), "") << "a kept record is not reported again at every edit";
}

// A record whose header was never written changed no file: it is only in the way.
TEST_F(EditRecoveryTest, RecordsThatWereNeverCompletedAreRemoved) {
    Open("data.bin", Random(1000, 5));
    WriteBytes(dir / "j0.tmp", {});
    Bytes unsealed(kEditRecordHeaderBytes + 5000, 0);
    for (size_t i = kEditRecordHeaderBytes; i < unsealed.size(); i++) unsealed[i] = static_cast<uint8_t>(i);
    WriteBytes(dir / "j1A.tmp", unsealed);
    WriteBytes(dir / "jz.tmp", {});       // not a record's name
    WriteBytes(dir / "junk.tmp", {});
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(Records(), (std::vector<std::string>{"junk.tmp", "jz.tmp"}));
    EXPECT_TRUE(Said("Removed j0.tmp, an edit record that was never completed"));
    EXPECT_TRUE(Said("Removed j1A.tmp"));
}

TEST_F(EditRecoveryTest, ARecordInUseByARunningCopyIsLeftAlone) {
    const Bytes original = Random(20000, 6);
    Open("data.bin", original);
    const std::string record = RecordRemove(original, 1, 10);
    const int other = FreeFileNumber();
    ASSERT_EQ(FileOpen(other, Path(record), FileMode::ReadOnly), 0);
    ASSERT_EQ(FileLock(other), 0);
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), original);
    EXPECT_EQ(HeadlessTerminal(), "");
    FileClose(other);
    EXPECT_TRUE(RecoverInterruptedEdits(true));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), Removed(original, 1, 10));
}

// The bytes of a restore are the backup's; once the backup is gone, a record found with the file
// already holding them is the end of a finished restore.
TEST_F(EditRecoveryTest, ARestoreWhoseBackupIsGoneIsSeenToBeFinished) {
    const Bytes backup = Random(25000, 7), edited = Random(40000, 8);
    Open("data.bin", edited);
    WriteBytes(dir / "x3.tmp", backup);
    EditRecord r;
    r.oldLength = edited.size();
    r.newLength = r.dataLength = backup.size();
    r.sourceName = "x3.tmp";
    r.targetPath = inputPath;
    ASSERT_TRUE(FileIdentityOf(inputFile, r.target));
    OpenEditRecord open = CreateEditRecord();
    ASSERT_EQ(SealEditRecord(open, r), 0);
    KeepEditRecord(open);

    ASSERT_EQ(FileWrite(inputFile, 1, backup.data(), 9000), 0);  // killed part way
    EXPECT_TRUE(RecoverInterruptedEdits(false));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), backup);
    EXPECT_FALSE(fs::exists(dir / "x3.tmp")) << "the backup has served its purpose";
    EXPECT_TRUE(Records().empty());

    // Killed after the restore had deleted the backup but before its record went.
    open = CreateEditRecord();
    WriteBytes(dir / "x3.tmp", backup);
    ASSERT_EQ(SealEditRecord(open, r), 0);
    KeepEditRecord(open);
    fs::remove(dir / "x3.tmp");
    HeadlessReset();
    EXPECT_FALSE(RecoverInterruptedEdits(false));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), backup);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Said("had already finished"));
}

// The exit and the backup dialog ask this before they delete a backup.
TEST_F(EditRecoveryTest, ABackupIsNeededOnlyByARecordThatNamesIt) {
    const Bytes backup = Random(5000, 10), edited = Random(7000, 11);
    Open("data.bin", edited);
    WriteBytes(dir / "x3.tmp", backup);
    EXPECT_FALSE(RecordNeedsFile("x3.tmp")) << "no record at all";
    EditRecord r;
    r.oldLength = edited.size();
    r.newLength = r.dataLength = backup.size();
    r.sourceName = "x3.tmp";
    r.targetPath = inputPath;
    ASSERT_TRUE(FileIdentityOf(inputFile, r.target));
    OpenEditRecord open = CreateEditRecord();
    ASSERT_EQ(SealEditRecord(open, r), 0);
    const std::string record = open.name;
    KeepEditRecord(open);
    const Bytes whole = ReadBytes(dir / record);

    struct Case {
        const char* what;
        void (*spoil)(Bytes&);
        bool needed;
    } cases[] = {
        {"a whole record", [](Bytes&) {}, true},
        {"a flipped bit in its lengths", [](Bytes& b) { b[40] ^= 1; }, true},
        {"its header zeroed", [](Bytes& b) { std::fill(b.begin(), b.begin() + kEditRecordHeaderBytes, 0); }, false},
        {"cut to nothing", [](Bytes& b) { b.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes spoiled = whole;
        c.spoil(spoiled);
        WriteBytes(dir / record, spoiled);
        EXPECT_EQ(RecordNeedsFile("x3.tmp"), c.needed);
        EXPECT_FALSE(RecordNeedsFile("x4.tmp"));
        EXPECT_FALSE(RecordNeedsFile("x3.tm"));
    }
}

}  // namespace

namespace {

// The record's bytes are summed in the pieces a copy happens to use; the sum must not depend on them.
TEST(DataChecksumTest, PiecesOfAnySizeGiveOneSumAndAnyChangedByteAnother) {
    const Bytes bytes = Random(100003, 9);
    DataChecksum whole;
    whole.Add(bytes.data(), bytes.size());
    for (size_t piece : {1u, 7u, 31u, 32u, 33u, 4096u, 65537u}) {
        DataChecksum parts;
        for (size_t at = 0; at < bytes.size(); at += piece) parts.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(parts.Value(), whole.Value()) << piece;
    }
    for (size_t at : {0u, 31u, 32u, 50000u, 100000u, 100002u}) {
        Bytes changed = bytes;
        changed[at] ^= 0x10;
        DataChecksum other;
        other.Add(changed.data(), changed.size());
        EXPECT_NE(other.Value(), whole.Value()) << at;
    }
    DataChecksum shorter;
    shorter.Add(bytes.data(), bytes.size() - 1);
    EXPECT_NE(shorter.Value(), whole.Value()) << "a cut-off byte counts too";
}

}  // namespace
