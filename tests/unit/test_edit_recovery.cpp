#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/recovery/edit_record.h"
#include "shell/recovery/edit_recovery.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/blocks/block_operations.h"
#include "views/status_panel.h"
#include "views/view_registry.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// A fixed seed gives the same bytes on every run, so a failure can be repeated.
Bytes Random(size_t n, uint32_t seed) {
    std::mt19937 gen(seed);
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

// The file and its record as an edit stopped by a failing disk left them.
struct Stopped {
    Bytes file;
    std::string record;
    Bytes recordBytes;
};

class EditRecoveryTest : public ProgramDirTest {
protected:
    void TearDown() override {
        InjectWriteFailure(-1);
        ProgramDirTest::TearDown();
    }
    // A sealed restore of the open file from x3.tmp, kept as a killed run leaves it; its name.
    static std::string KeepRestoreRecord(uint64_t oldLength, uint64_t newLength) {
        EditRecord r;
        r.oldLength = oldLength;
        r.newLength = r.dataLength = newLength;
        r.sourceName = "x3.tmp";
        OpenEditRecord open = BeginEditRecord(r);
        EXPECT_EQ(SealEditRecord(open, r), 0);
        const std::string name = open.name;
        KeepEditRecord(open);
        return name;
    }
    void Open(const std::string& name, const Bytes& bytes, bool writable = true) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        WriteBytes(dir / name, bytes);
        OpenExisting(name, writable);
    }
    // A new run on the file: nothing of the last run's records is held any more.
    void OpenExisting(const std::string& name, bool writable = true) {
        for (int n = 1; n <= 255; n++)
            if (FileIsOpen(n)) FileClose(n);
        editRecordFiles = EditRecordFiles{};
        inputPath = Path(name);
        ASSERT_EQ(FileOpen(inputFile, inputPath, writable ? FileMode::ReadWrite : FileMode::ReadOnly), 0);
        editState = EditState{};
        editState.fileName.Set(name);
        editState.fileWritable = writable ? kOn : kOff;
        editState.writeEnabled = writable ? kOn : kOff;
        editState.fileSize = FileLength(inputFile);
        editState.editableEnd = EditableEndFor(editState);
        HeadlessReset();
        HeadlessSetExecutableDir(dir.string());
    }
    // Replaces first..last of the open file with `bytes` through the real edit.
    uint8_t Splice(uint64_t first, uint64_t last, const Bytes& bytes) {
        WriteBytes(dir / "source.bin", bytes);
        const int source = FreeFileNumber();
        EXPECT_EQ(FileOpen(source, Path("source.bin"), FileMode::ReadOnly), 0);
        const uint8_t rc = SpliceOpenFile(first, last, source, bytes.size());
        FileClose(source);
        return rc;
    }
    // Every state a splice of `original` leaves with its record kept, the disk failing from the n-th write on.
    std::vector<Stopped> StoppedSplices(const Bytes& original, uint64_t first, uint64_t last, const Bytes& bytes) {
        std::vector<Stopped> states;
        for (int okWrites = 0; okWrites < 40; okWrites++) {
            for (const std::string& name : Records()) fs::remove(dir / name);
            Open("data.bin", original);
            InjectWriteFailure(okWrites);
            const uint8_t rc = Splice(first, last, bytes);
            InjectWriteFailure(-1);
            if (rc == kBlockDone) break;
            const std::vector<std::string> kept = Records();
            if (kept.empty()) continue;
            EXPECT_EQ(kept.size(), 1u);
            states.push_back({ReadBytes(dir / "data.bin"), kept[0], ReadBytes(dir / kept[0])});
        }
        EXPECT_GE(states.size(), 2u) << "an untouched and a torn state at least";
        return states;
    }
    // Records, their spares and scratch names ("j", "k").
    std::vector<std::string> Records() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir)) {
            const std::string n = e.path().filename().string();
            if ((n[0] == 'j' || n[0] == 'k') && e.path().extension() == ".tmp") names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static Bytes Spliced(Bytes file, uint64_t first, uint64_t last, const Bytes& bytes) {
        file.erase(file.begin() + static_cast<long>(first - 1), file.begin() + static_cast<long>(last));
        file.insert(file.begin() + static_cast<long>(first - 1), bytes.begin(), bytes.end());
        return file;
    }
    static bool Said(const std::string& text) { return HeadlessTerminal().find(text) != std::string::npos; }
};

// A Remove at position 1 and an Insert, stopped at every write: a start finishes each torn state
// exactly, drops the record of an untouched file, and leaves nothing behind.
TEST_F(EditRecoveryTest, EveryStateAStoppedEditLeavesEndsBeforeOrAfter) {
    const Bytes original = Random(3 * 1048576 + 5, 1);
    struct Edit {
        const char* what;
        uint64_t first, last;
        Bytes bytes;
    } edits[] = {
        {"remove at 1", 1, 16, {}},
        {"insert", 100001, 100000, Random(70000, 2)},
        {"replace with a shorter run", 5000, 1200000, Random(3000, 3)},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.what);
        const Bytes after = Spliced(original, e.first, e.last, e.bytes);
        bool sawTorn = false;
        for (const Stopped& s : StoppedSplices(original, e.first, e.last, e.bytes)) {
            const bool untouched = s.file == original;
            sawTorn = sawTorn || (!untouched && s.file != after);
            for (const std::string& name : Records()) fs::remove(dir / name);
            WriteBytes(dir / "data.bin", s.file);
            WriteBytes(dir / s.record, s.recordBytes);
            OpenExisting("data.bin");
            RecoverInterruptedEdits(true);
            EXPECT_EQ(ReadBytes(dir / "data.bin"), untouched ? original : after);
            EXPECT_TRUE(Records().empty());
            EXPECT_TRUE(Said(untouched ? "had not changed the file" : "Finished an interrupted edit of 'data.bin'"))
                << HeadlessTerminal();
            EXPECT_TRUE(editRecordFiles.held.empty());
        }
        EXPECT_TRUE(sawTorn);
    }
}

// Records in odd states, each left by a real stopped Remove at position 1: where the file does not
// prove a state the edit can have left, nothing is written and the terminal says why.
TEST_F(EditRecoveryTest, ARecordTheFileDoesNotProveIsKeptAndChangesNothing) {
    const Bytes original = Random(3 * 1048576 + 5, 4);
    const std::vector<Stopped> states = StoppedSplices(original, 1, 16, {});
    const Stopped& untouched = states.front();
    const Stopped& torn = states[states.size() / 2 + 1];
    ASSERT_EQ(untouched.file, original);
    ASSERT_NE(torn.file, original);
    ASSERT_GT(torn.recordBytes.size(), 3 * kEditRecordHeaderBytes);
    const Bytes other = Random(original.size(), 5);

    struct Case {
        const char* what;
        const Stopped& state;
        std::function<void(Bytes& file, Bytes& record)> spoil;
        const char* said;
    } cases[] = {
        {"the file rewritten with other bytes of the same length", untouched,
         [&](Bytes& file, Bytes&) { file = other; }, "the bytes it changes were changed since"},
        {"a byte appended", torn, [](Bytes& file, Bytes&) { file.push_back(7); }, "the file's length changed since"},
        {"bytes inside the range changed", torn, [](Bytes& file, Bytes&) { file[2500000] ^= 0x40; },
         "the bytes it changes were changed since"},
        {"the record cut to nothing", torn, [](Bytes&, Bytes& record) { record.clear(); }, "is damaged or cut short"},
        {"the record cut inside its header", torn, [](Bytes&, Bytes& record) { record.resize(511); },
         "is damaged or cut short"},
        {"its header zeroed", torn,
         [](Bytes&, Bytes& record) { std::fill(record.begin(), record.begin() + kEditRecordHeaderBytes, 0); },
         "is damaged or cut short"},
        {"a flipped bit in its header", torn, [](Bytes&, Bytes& record) { record[45] ^= 0x08; },
         "is damaged or cut short"},
        {"the record cut in its saved bytes", torn, [](Bytes&, Bytes& record) { record.resize(100000); },
         "its saved bytes are damaged"},
        {"a flipped bit in the saved bytes", torn, [](Bytes&, Bytes& record) { record[1048576] ^= 0x01; },
         "its saved bytes are damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string& name : Records()) fs::remove(dir / name);
        Bytes file = c.state.file, record = c.state.recordBytes;
        c.spoil(file, record);
        WriteBytes(dir / "data.bin", file);
        WriteBytes(dir / c.state.record, record);
        OpenExisting("data.bin");
        EXPECT_FALSE(RecoverInterruptedEdits(true));
        EXPECT_EQ(ReadBytes(dir / "data.bin"), file);
        EXPECT_EQ(ReadBytes(dir / c.state.record), record) << "kept as it was";
        EXPECT_TRUE(Said(c.said)) << HeadlessTerminal();
        EXPECT_TRUE(Said(c.state.record)) << HeadlessTerminal();
    }

    // A second copy holding the record: it is left to that copy, and this one says so.
    for (const std::string& name : Records()) fs::remove(dir / name);
    WriteBytes(dir / torn.record, torn.recordBytes);
    WriteBytes(dir / "data.bin", torn.file);
    OpenExisting("data.bin");
    const int holder = FreeFileNumber();
    ASSERT_EQ(FileOpen(holder, Path(torn.record), FileMode::ReadOnly), 0);
    ASSERT_EQ(FileLock(holder), 0);
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), torn.file);
    EXPECT_TRUE(Said(torn.record + " is in use by another running copy of the program")) << HeadlessTerminal();
    FileClose(holder);
    EXPECT_TRUE(RecoverInterruptedEdits(true));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), Spliced(original, 1, 16, {}));

    // The file already holds the edit's end state: only the record is left to go.
    WriteBytes(dir / torn.record, torn.recordBytes);
    OpenExisting("data.bin");
    HeadlessReset();
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_TRUE(Said("had already finished")) << HeadlessTerminal();
    EXPECT_TRUE(Records().empty());

    // Read only: proven, but not written.
    WriteBytes(dir / "data.bin", torn.file);
    WriteBytes(dir / torn.record, torn.recordBytes);
    OpenExisting("data.bin", false);
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_TRUE(Said("the file is open for read only; it is kept in " + torn.record + "."));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), torn.file);

    // A new file at the same path is another file, even where it gets the old one's number.
    for (const std::string& name : Records()) fs::remove(dir / name);
    WriteBytes(dir / torn.record, torn.recordBytes);
    fs::remove(dir / "data.bin");
    Open("data.bin", other);
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), other);
    EXPECT_EQ(Records(), std::vector<std::string>{torn.record});
    EXPECT_TRUE(Said(torn.record)) << HeadlessTerminal();
}

// While the record of a stopped edit cannot be finished, the file gets no more writes: the edit that
// stopped and every later one report a failure, and the kept record never undoes anything done since.
TEST_F(EditRecoveryTest, AKeptRecordStopsWritingUntilItIsFinished) {
    const Bytes original = Random(2 * 1048576, 6);
    Open("data.bin", original);
    InjectWriteFailure(6);  // the record is whole, the file part way
    EXPECT_EQ(Splice(1001, 2000, {}), kBlockCopyFailed);
    const Bytes torn = ReadBytes(dir / "data.bin");
    ASSERT_NE(torn, original);
    ASSERT_EQ(Records().size(), 1u);
    const std::string record = Records()[0];
    EXPECT_EQ(editRecordFiles.held, record);
    EXPECT_TRUE(editRecordFiles.noticeDue);
    EXPECT_EQ(editState.writeEnabled, kOff);

    // Still failing: a later edit elsewhere finds the record unfinished and fails too, writing nothing.
    editState.writeEnabled = kOn;
    EXPECT_EQ(Splice(1500000, 1500100, {}), kBlockCopyFailed);
    EXPECT_EQ(Splice(10, 9, {1, 2, 3}), kBlockCopyFailed);
    EXPECT_EQ(GrowOpenFile(3 * 1048576), kBlockCopyFailed);
    InjectWriteFailure(-1);
    EditRecord restore;
    restore.oldLength = restore.newLength = restore.dataLength = torn.size();
    restore.sourceName = "x1.tmp";
    EXPECT_EQ(BeginEditRecord(restore).number, 0) << "no other length-changing edit starts either";
    EXPECT_EQ(ReadBytes(dir / "data.bin"), torn);
    EXPECT_EQ(Records(), std::vector<std::string>{record});

    // Another program changes bytes inside the range meanwhile: the record is not applied over them.
    Bytes changed = torn;
    changed[1500000] ^= 0xFF;
    WriteBytes(dir / "data.bin", changed);
    OpenExisting("data.bin");
    EXPECT_EQ(Splice(10, 9, {1, 2, 3}), kBlockCopyFailed);
    EXPECT_EQ(ReadBytes(dir / "data.bin"), changed);
    EXPECT_EQ(editRecordFiles.held, record);
    EXPECT_EQ(editState.writeEnabled, kOff);

    // Once the disk takes writes again, the next edit finishes the record first, then runs.
    WriteBytes(dir / "data.bin", torn);
    OpenExisting("data.bin");
    EXPECT_EQ(Splice(10, 9, {1, 2, 3}), kBlockDone);
    EXPECT_EQ(ReadBytes(dir / "data.bin"), Spliced(Spliced(original, 1001, 2000, {}), 10, 9, {1, 2, 3}));
    EXPECT_TRUE(editRecordFiles.held.empty());
    ReleaseSpareRecord();
    EXPECT_TRUE(Records().empty());
}

// The writing icon tries the kept record again; while it still cannot be finished, a box names it
// and writing stays off.
TEST_F(EditRecoveryTest, WritingComesBackOnlyWhenTheKeptRecordIsFinished) {
    PrepareShell();
    const Bytes original = Random(2 * 1048576, 15);
    Open("data.bin", original);
    InjectWriteFailure(6);
    ASSERT_EQ(Splice(1001, 2000, {}), kBlockCopyFailed);
    ASSERT_FALSE(editRecordFiles.held.empty());
    auto clickWriting = [] {
        HandleActiveStatusPanel(617, 288, 1);
        HandleActiveStatusPanel(617, 288, 0);
    };
    HandleActiveStatusPanel(0, 479, 0);
    HeadlessKeys(" ");  // closes the box
    clickWriting();
    EXPECT_EQ(HeadlessPendingSteps(), 0u) << "the box was shown and answered";
    EXPECT_EQ(editState.writeEnabled, kOff);
    InjectWriteFailure(-1);
    clickWriting();
    EXPECT_EQ(editState.writeEnabled, kOn);
    EXPECT_TRUE(editRecordFiles.held.empty());
    EXPECT_EQ(ReadBytes(dir / "data.bin"), Spliced(original, 1001, 2000, {}));
    EXPECT_EQ(editState.fileSize, original.size() - 1000);
    ReleaseFonts();
}

// A record being made is locked before any other copy can see it, and sealing finds out when it
// was taken away all the same: the edit then fails before the file is touched.
TEST_F(EditRecoveryTest, ARecordIsItsRunsOwnFromItsCreationToItsSeal) {
    const Bytes original = Random(100000, 16);
    Open("data.bin", original);
    EditRecord r;
    r.oldLength = original.size();
    r.first = 11;
    r.newLength = r.oldLength - 10;
    r.dataLength = r.newLength - 10;
    OpenEditRecord open = BeginEditRecord(r);
    ASSERT_NE(open.number, 0);
    EXPECT_EQ(open.name[0], 'j');
    EXPECT_FALSE(RecoverInterruptedEdits(true));  // as another copy's start would
    EXPECT_TRUE(Said(open.name + " is in use by another running copy"));
    EXPECT_EQ(Records(), std::vector<std::string>{open.name});
    // Meanwhile no other run starts an edit of the file that the record's copy is changing.
    EXPECT_EQ(Splice(5, 4, {1, 2}), kBlockCopyFailed);
    EXPECT_EQ(Splice(5, 50, {}), kBlockCopyFailed);
    EXPECT_TRUE(Said("'data.bin' is being changed by another running copy of the program (" + open.name + ")"))
        << HeadlessTerminal();
    EXPECT_EQ(ReadBytes(dir / "data.bin"), original);

#ifndef _WIN32  // there an open file keeps its name until it is closed
    fs::remove(dir / open.name);
    EXPECT_NE(SealEditRecord(open, r), 0);
#endif
    DiscardEditRecord(open);
    EXPECT_EQ(ReadBytes(dir / "data.bin"), original);
    EXPECT_EQ(Splice(5, 4, {1, 2}), kBlockDone) << "the copy has ended its edit";
}

// A record never given its name, or one whose bytes were still being gathered, changed no file.
TEST_F(EditRecoveryTest, RecordsThatNeverTouchedTheFileAreRemoved) {
    const Bytes original = Random(200000, 7);
    Open("data.bin", original);
    InjectWriteFailure(1);  // the first header is on disk, its bytes are not
    EXPECT_EQ(Splice(100, 99, Random(300000, 8)), kBlockCopyFailed);
    InjectWriteFailure(-1);
    EXPECT_TRUE(Records().empty()) << "a record whose filling failed is deleted at once";

    EditRecord r;
    r.oldLength = original.size();
    r.newLength = r.oldLength + 10;
    r.first = 5;
    r.dataLength = r.newLength - 4;
    OpenEditRecord filling = BeginEditRecord(r);
    ASSERT_NE(filling.number, 0);
    const std::string name = filling.name;
    FileClose(filling.number);  // killed while its bytes were copied
    WriteBytes(dir / "k3.tmp", {});  // killed before it got its name
    WriteBytes(dir / "jz.tmp", {});  // not a record's name
    OpenExisting("data.bin");
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(Records(), std::vector<std::string>{"jz.tmp"});
    EXPECT_TRUE(Said("Removed " + name + ", an edit record that was never completed"));
    EXPECT_TRUE(Said("Removed k3.tmp"));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), original);
}

// A finished edit keeps its record as the next one's, under a name no start takes for a record.
TEST_F(EditRecoveryTest, TheRecordOfAFinishedEditIsReusedAndGoesAtTheEnd) {
    const Bytes original = Random(300000, 9);
    Open("data.bin", original);
    ASSERT_EQ(Splice(1, 100, {}), kBlockDone);
    const std::vector<std::string> spare = Records();
    ASSERT_EQ(spare.size(), 1u);
    EXPECT_EQ(spare[0][0], 'k');
    ASSERT_EQ(Splice(50, 49, Random(1000, 10)), kBlockDone);
    EXPECT_EQ(Records(), spare);
    EXPECT_EQ(ReadBytes(dir / "data.bin"), Spliced(Spliced(original, 1, 100, {}), 50, 49, Random(1000, 10)));
    // Another copy's start leaves it alone while this run holds it; after a kill it is deleted, and
    // the terminal says its edit had ended.
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_EQ(Records(), spare);
    ReleaseSpareRecord();
    EXPECT_TRUE(Records().empty());

    ASSERT_EQ(Splice(1, 100, {}), kBlockDone);
    OpenExisting("data.bin");  // killed: the spare is no longer held
    EXPECT_FALSE(RecoverInterruptedEdits(true));
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Said("Removed " + spare[0] + ", the record of an edit that had finished.")) << HeadlessTerminal();
    EXPECT_FALSE(Said("never completed")) << HeadlessTerminal();
}

// The bytes of a restore are the backup's; once the backup is gone, a record found with the file
// already holding them is the end of a finished restore.
TEST_F(EditRecoveryTest, ARestoreIsFinishedFromItsBackup) {
    const Bytes backup = Random(25000, 11), edited = Random(40000, 12);
    Open("data.bin", edited);
    WriteBytes(dir / "x3.tmp", backup);
    KeepRestoreRecord(edited.size(), backup.size());

    ASSERT_EQ(FileWrite(inputFile, 1, backup.data(), 8192), 0);  // killed part way
    OpenExisting("data.bin");
    EXPECT_TRUE(RecoverInterruptedEdits(false));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), backup);
    EXPECT_FALSE(fs::exists(dir / "x3.tmp")) << "the backup has served its purpose";
    EXPECT_TRUE(Records().empty());

    // Killed after the restore had deleted the backup but before its record went.
    Open("data.bin", edited);
    WriteBytes(dir / "x3.tmp", backup);
    KeepRestoreRecord(edited.size(), backup.size());
    WriteBytes(dir / "data.bin", backup);
    fs::remove(dir / "x3.tmp");
    OpenExisting("data.bin");
    EXPECT_FALSE(RecoverInterruptedEdits(false));
    EXPECT_EQ(ReadBytes(dir / "data.bin"), backup);
    EXPECT_TRUE(Records().empty());
    EXPECT_TRUE(Said("had already finished"));
}

// The exit and the backup dialog ask this before they delete a backup.
TEST_F(EditRecoveryTest, ABackupIsNeededOnlyByARecordThatNamesIt) {
    const Bytes backup = Random(5000, 13), edited = Random(7000, 14);
    Open("data.bin", edited);
    WriteBytes(dir / "x3.tmp", backup);
    EXPECT_FALSE(RecordNeedsFile("x3.tmp")) << "no record at all";
    const std::string record = KeepRestoreRecord(edited.size(), backup.size());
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
    // The length 100003 leaves a short last piece for each size above 1, such as 3 bytes for
    // pieces of 32. The sizes 31, 32 and 33 shift the piece borders against each other.
    for (size_t piece : {1u, 7u, 31u, 32u, 33u, 4096u, 65537u}) {
        DataChecksum parts;
        for (size_t at = 0; at < bytes.size(); at += piece) parts.Add(bytes.data() + at, std::min(piece, bytes.size() - at));
        EXPECT_EQ(parts.Value(), whole.Value()) << piece;
    }
    // Changes one bit at the first byte, on both sides of offset 32, in the middle, and within the
    // last 3 bytes, which do not fill a group of 32.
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

// Pieces end at every page of the file and at both ends, so a write that starts on a page is whole pieces.
TEST(EditRecordPiecesTest, PiecesEndAtPagesAndAtTheOldAndNewEnd) {
    EditRecord r;
    r.first = 5000;
    r.oldLength = 20000;
    r.newLength = 9000;  // a remove of first..first+10999
    r.dataLength = r.newLength - r.first + 1;
    std::vector<uint64_t> ends;
    for (uint64_t p = r.first; p <= RangeEnd(r); p = PieceEnd(r, p) + 1) {
        EXPECT_EQ(PieceIndex(r, p), ends.size());
        ends.push_back(PieceEnd(r, p));
    }
    EXPECT_EQ(ends, (std::vector<uint64_t>{8192, 9000, 12288, 16384, 20000}));
    EXPECT_EQ(PieceCount(r), ends.size());
}

}  // namespace

// Files at the sizes where pieces and copy steps meet their ends, edited at the first and the last
// positions, stopped at every write: each start ends exactly before or after.
TEST_F(EditRecoveryTest, EditsAtBothEndsOfFilesOfBorderSizesEndBeforeOrAfter) {
    const uint64_t sizes[] = {0, 1, 16383, 16384, 16385, 1048575, 1048576, 1048577};
    int runs = 0, before = 0, after = 0;
    for (uint64_t size : sizes) {
        const Bytes original = Random(size, static_cast<uint32_t>(size));
        struct Edit {
            const char* what;
            uint64_t first, last;
            Bytes bytes;
        };
        std::vector<Edit> edits = {{"insert at 1", 1, 0, Random(4099, 7)}, {"insert at the end", size + 1, size, Random(5, 8)}};
        if (size > 0) {
            edits.push_back({"remove at 1", 1, std::min<uint64_t>(size, 16), {}});
            edits.push_back({"remove the last byte", size, size, {}});
            edits.push_back({"longer at 1", 1, 1, Random(3, 9)});
            edits.push_back({"shorter at the end", size - std::min<uint64_t>(size, 3) + 1, size, Random(1, 10)});
            edits.push_back({"longer at the end", size, size, Random(17000, 11)});
        }
        for (const Edit& e : edits) {
            SCOPED_TRACE(testing::Message() << e.what << " of a file of " << size << " bytes");
            const Bytes done = Spliced(original, e.first, e.last, e.bytes);
            for (int okWrites = 0; okWrites < 40; okWrites++) {
                for (const std::string& name : Records()) fs::remove(dir / name);
                Open("data.bin", original);
                InjectWriteFailure(okWrites);
                const uint8_t rc = Splice(e.first, e.last, e.bytes);
                InjectWriteFailure(-1);
                if (rc == kBlockDone) {
                    EXPECT_EQ(ReadBytes(dir / "data.bin"), done);
                    break;
                }
                const Bytes stopped = ReadBytes(dir / "data.bin");
                const std::vector<std::string> kept = Records();
                OpenExisting("data.bin");
                RecoverInterruptedEdits(true);
                const Bytes now = ReadBytes(dir / "data.bin");
                runs++;
                before += now == original;
                after += now == done;
                EXPECT_TRUE(now == original || now == done) << "stopped with " << stopped.size() << " bytes, "
                                                            << kept.size() << " records; " << HeadlessTerminal();
                EXPECT_TRUE(Records().empty()) << HeadlessTerminal();
                EXPECT_TRUE(editRecordFiles.held.empty());
            }
        }
    }
    std::printf("%d stopped edits: %d before, %d after\n", runs, before, after);
}
