/*
 * Drives the backup and restore code against real files in a scratch program directory and checks
 * the bytes, the temporary files and the messages that remain. Each test opens a patterned file
 * through Open, changes it through Replace, and then restores, deletes, abandons or exits.
 * Failures come from a write counter that makes a chosen write fail, and StartAgain stands for the
 * next run of the program. The tests share the program's globals, chiefly editState, inputFile and
 * backupHold, so a loop that reuses them clears the leftovers and opens the file afresh before
 * each round.
 */
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "shell/backup_record.h"
#include "shell/recovery/edit_record.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/leftover_backups.h"
#include "shell/recovery/edit_recovery.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/backup.h"
#include "views/status_panel.h"
#include "views/view_registry.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kBackupIconX = 557, kIconY = 288;

// Neighbouring bytes differ, and two patterns with different seeds below 256 differ at every
// index, since the same i * 31 is added to each seed. A file that is only partly rewritten
// therefore equals neither pattern: Pattern(n, 2) starts 2, 33, 64 and Pattern(n, 7) starts 7, 38,
// 69.
Bytes Pattern(size_t n, uint8_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(i * 31 + seed);
    return b;
}

// The user's file lives outside the program directory, with a second hard link that shows
// it is rewritten in place and never replaced by a new file.
class BackupTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        fs::create_directories(dir / "user");
    }
    void TearDown() override {
        // An ASSERT that fails leaves a test at once, possibly with a failure still armed, so the
        // counter is switched off here before it can reach the next test.
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    // Starts a round with a fresh file and a fresh editState, which also forgets a pending backup
    // but deletes nothing from the program directory. Positions count from 1, so the cursor and
    // the page top start at 1.
    void Open(const Bytes& bytes) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        // The old link has to go first, because creating a hard link under an existing name
        // throws.
        fs::remove(dir / "user" / "link.bin");
        WriteBytes(dir / "user" / "data.bin", bytes);
        fs::create_hard_link(dir / "user" / "data.bin", dir / "user" / "link.bin");
        inputPath = (dir / "user" / "data.bin").string();
        ASSERT_EQ(FileOpen(inputFile, inputPath, FileMode::ReadWrite), 0);
        editState = EditState{};
        editState.fileName.Set("data.bin");
        editState.fileWritable = editState.writeEnabled = kOn;
        editState.fileSize = bytes.size();
        editState.editableEnd = EditableEndFor(editState);
        editState.cursorPos = editState.pageTop = 1;
        editState.viewMode = editState.prevViewMode = 2;
    }
    // Changes the open file as the views do: writes through the handle and sets its length.
    static void Replace(const Bytes& bytes) {
        // Position 1 is the first byte. The write covers a longer file by itself; setting the
        // length afterwards cuts the old tail when the new bytes are fewer, for example 100 bytes
        // written over 20000.
        ASSERT_EQ(FileWrite(inputFile, 1, bytes.data(), bytes.size()), 0);
        ASSERT_EQ(FileSetLength(inputFile, bytes.size()), 0);
        editState.fileSize = bytes.size();
        editState.editableEnd = EditableEndFor(editState);
    }
    // What a new start of the program on the open file does with what the last run left.
    static void StartAgain() {
        // Lets go of the backup without deleting it, as the end of a process would, and then
        // clears what only the old run knew. Without this the leftover would still count as held
        // and a start would leave it alone.
        ReleaseBackupHold(false);
        editState.backupPending = kOff;
        editState.backupName.Set("");
        // Interrupted edits are recovered before leftover backups are looked at: a restore
        // finished here removes its own backup, which must not then be offered as pending.
        RecoverInterruptedEdits(true);
        TakeUpLeftoverBackups();
    }
    Bytes File() const { return ReadBytes(dir / "user" / "link.bin"); }
    // The first letter of a temporary name tells its kind: j is an edit record, x a finished
    // backup, y the side record that says which file it copies, p a copy still being made, and e a
    // block being exported.
    std::vector<std::string> Records() const {
        std::vector<std::string> names;
        for (const std::string& n : TempFiles())
            if (n[0] == 'j') names.push_back(n);
        return names;
    }
    fs::path Backup() const { return dir / editState.backupName.Get(); }
    // Looks only at the program directory itself, not at the user folder below it. Directory order
    // is unspecified, so the names are sorted to compare equal to the lists in the tests.
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".tmp") names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Clicks the backup icon, then the dialog button at x, then lets go.
    static void ChooseInDialog(int buttonX) {
        // Reports the button as up first, so that the later press counts as a new click. The
        // buttons lie at x 200 for Restore, 280 for Delete, 350 for Abandon and 430 for Cancel.
        HandleActiveStatusPanel(kBackupIconX, kIconY, 0);
        // The mouse steps are queued before the icon is pressed because the dialog runs inside
        // that call. The leading release is for the dialog, which waits for the icon's press to
        // end before it takes a click.
        HeadlessMouse(buttonX, 170, 0);
        HeadlessMouse(buttonX, 170, 1);
        HeadlessMouse(buttonX, 170, 0);
        EXPECT_EQ(HandleActiveStatusPanel(kBackupIconX, kIconY, 1), 255);
        HandleActiveStatusPanel(kBackupIconX, kIconY, 0);
    }
};

TEST_F(BackupTest, MakeEditRestoreShorterAndLonger) {
    // With 100 the restore has to lengthen the file, with 40000 it has to cut it. In the second
    // case the cursor and the block end lie at 40000, beyond the 20000 bytes that come back, and
    // must be pulled in.
    for (size_t later : {100u, 40000u}) {
        const Bytes original = Pattern(20000, 1);
        Open(original);
        ASSERT_EQ(MakeBackup(), kBackupDone);
        EXPECT_EQ(editState.backupPending, kOn);
        EXPECT_EQ(ReadBytes(Backup()), original);
        // The path is kept now because a successful restore empties backupName.
        fs::path backup = Backup();

        Replace(Pattern(later, 9));
        editState.cursorPos = later;
        editState.blockStart = 50;
        editState.blockEnd = later;
        ASSERT_EQ(RestoreBackup(), kBackupDone);
        EXPECT_EQ(File(), original) << later << ": the same file, through its other link";
        EXPECT_FALSE(fs::exists(backup)) << later;
        EXPECT_EQ(editState.backupPending, kOff);
        EXPECT_EQ(editState.backupName.Get(), "");
        EXPECT_EQ(editState.fileSize, 20000u);
        EXPECT_EQ(editState.editableEnd, 20000u);
        EXPECT_LE(editState.cursorPos, 20000u) << later;
        EXPECT_LE(editState.blockEnd, 20000u) << later;
        SyncActiveView();  // a restore leaves the view to its caller, which syncs it
        EXPECT_LE(editState.cursorPos - editState.pageTop, 255u) << "the view follows the restored file";
    }
}

// A failed write at every step of a restore onto a shorter and a longer file: either nothing
// changed and the backup is still pending, or the kept record finishes the restore, at the next
// start or at the next try.
TEST_F(BackupTest, AFailedRestoreIsUndoneOrFinishedByItsRecord) {
    const Bytes original = Pattern(50000, 2);
    for (size_t edited : {30000u, 60000u}) {
        for (bool nextStart : {true, false}) {
            bool succeeded = false, sawKept = false;
            // okWrites is how many writes succeed before one fails, so 0 breaks the first. The
            // count rises until a restore gets through without meeting the failure, which puts the
            // failure at each write in turn; 20 only bounds the loop, and the check on succeeded
            // catches a restore that never gets there.
            for (int okWrites = 0; okWrites < 20 && !succeeded; okWrites++) {
                SCOPED_TRACE(testing::Message() << edited << " bytes, write " << okWrites);
                // A failed round can leave a backup or a record behind, and a record from the
                // round before would be taken for one of this round.
                for (const std::string& name : TempFiles()) fs::remove(dir / name);
                Open(original);
                ASSERT_EQ(MakeBackup(), kBackupDone);
                const std::string backupName = editState.backupName.Get();
                Replace(Pattern(edited, 7));
                const EditState before = editState;
                InjectWriteFailure(okWrites);
                uint8_t rc = RestoreBackup();
                // The failure is switched off before anything else runs, since the recovery below
                // has to write too.
                InjectWriteFailure(-1);
                if (rc == kBackupDone) {
                    succeeded = true;
                    EXPECT_EQ(File(), original);
                    EXPECT_TRUE(TempFiles().empty());
                    continue;
                }
                EXPECT_EQ(editState.backupPending, kOn);
                EXPECT_EQ(editState.fileSize, before.fileSize);
                EXPECT_EQ(ReadBytes(dir / backupName), original);
                // No record means nothing could finish the restore later, so the file must still
                // hold every edited byte.
                if (Records().empty()) {
                    EXPECT_EQ(File(), Pattern(edited, 7)) << "changed without a record to finish it";
                    continue;
                }
                sawKept = true;
                if (nextStart) {
                    // A restore that failed before its first byte changed is dropped: the backup stays.
                    const bool untouched = File() == Pattern(edited, 7);
                    StartAgain();
                    if (untouched) {
                        EXPECT_TRUE(Records().empty());
                        EXPECT_TRUE(fs::exists(dir / backupName));
                        continue;
                    }
                    EXPECT_EQ(editState.backupPending, kOff) << "the restore took its backup along";
                } else {
                    // The same run tries again with the record still there, without a new start in
                    // between.
                    EXPECT_EQ(RestoreBackup(), kBackupDone) << "the next try finishes the restore";
                    EXPECT_EQ(editState.fileSize, original.size());
                }
                EXPECT_EQ(File(), original);
                EXPECT_TRUE(TempFiles().empty()) << "the record and the backup are gone";
                EXPECT_EQ(editState.backupPending, kOff);
            }
            EXPECT_TRUE(succeeded);
            // Guards the test itself: without at least one kept record, the checks on finishing a
            // restore would never have run.
            EXPECT_TRUE(sawKept);
        }
    }
}

// Stopped after every byte of the backup was written back, before the backup was deleted: the file
// proves the restore done, and the backup goes with its record instead of coming back as pending.
TEST_F(BackupTest, ARestoreThatWroteEveryByteTakesItsBackupAlong) {
    const Bytes original = Pattern(30000, 3);
    for (bool nextStart : {true, false}) {
        SCOPED_TRACE(nextStart ? "at the next start" : "at the next Restore");
        for (const std::string& name : TempFiles()) fs::remove(dir / name);
        Open(original);
        ASSERT_EQ(MakeBackup(), kBackupDone);
        Replace(Pattern(45000, 4));
        // Builds by hand the record that a restore writes: the file goes from 45000 bytes to
        // 30000, and all 30000 come from the backup named as the source. The old length has to be
        // read before Replace puts the original back.
        EditRecord r;
        r.oldLength = FileLength(inputFile);
        r.newLength = r.dataLength = original.size();
        r.sourceName = editState.backupName.Get();
        OpenEditRecord record = BeginEditRecord(r);
        // The record is sealed before the file changes, the order a restore needs for its record
        // to be of use after a stop. Replace then does the whole of the restore's writing, and
        // keeping the record leaves the state just before the cleanup.
        ASSERT_EQ(SealEditRecord(record, r), 0);
        Replace(original);
        KeepEditRecord(record);
        if (nextStart) StartAgain();
        else EXPECT_EQ(RestoreBackup(), kBackupDone);
        EXPECT_EQ(File(), original);
        EXPECT_EQ(editState.backupPending, kOff);
        // Shows that nothing is left even after an exit, whichever way the restore was concluded.
        ReleaseBackupAtExit();
        EXPECT_TRUE(TempFiles().empty());
    }
}

TEST_F(BackupTest, NamesAreClaimedAndAnIncompleteCopyIsNoBackup) {
    Open(Pattern(1000, 4));
    // Occupies the first name, so the backup has to claim the next number. The three bytes are
    // checked afterwards to show that the foreign file was neither reused nor cut.
    WriteBytes(dir / "x0.tmp", {1, 2, 3});
    ASSERT_EQ(MakeBackup(), kBackupDone);
    EXPECT_EQ(editState.backupName.Get(), "x1.tmp") << "an existing temporary file is never overwritten";
    EXPECT_EQ(ReadBytes(dir / "x0.tmp"), (Bytes{1, 2, 3}));
    DeleteBackup();
    EXPECT_FALSE(fs::exists(dir / "x1.tmp"));

    // Zero lets no write through, so the copy fails at its first write. The name and the pending
    // flag must be clear again, or a later restore would look for a file that does not exist.
    InjectWriteFailure(0);
    EXPECT_EQ(MakeBackup(), kBackupFailed);
    InjectWriteFailure(-1);
    EXPECT_EQ(editState.backupPending, kOff);
    EXPECT_EQ(editState.backupName.Get(), "");
    EXPECT_EQ(TempFiles(), std::vector<std::string>{"x0.tmp"}) << "the incomplete copy is gone";

    Open({});
    ASSERT_EQ(MakeBackup(), kBackupDone) << "an empty file has an empty backup";
    EXPECT_EQ(fs::file_size(Backup()), 0u);
}

// Every step of making a backup that fails leaves no backup and nothing in the program directory.
TEST_F(BackupTest, AFailedMakeLeavesNothing) {
    bool made = false;
    for (int writes = 0; writes < 8 && !made; writes++) {
        // Three MiB makes the copy large enough to test failures with real amounts of data, and
        // each round opens the file again because the failed one left its state behind.
        Open(Pattern(3 << 20, 3));
        InjectWriteFailure(writes);
        made = MakeBackup() == kBackupDone;
        InjectWriteFailure(-1);
        if (made) break;
        EXPECT_EQ(editState.backupPending, kOff) << writes;
        // The streamed text is evaluated only when the check fails, so TempFiles()[0] is not
        // reached on an empty list.
        EXPECT_TRUE(TempFiles().empty()) << writes << ": " << TempFiles()[0];
    }
    EXPECT_TRUE(made);
    // The number is 0 although earlier rounds failed: had one of them left a file, the name would
    // have moved on.
    EXPECT_EQ(TempFiles(), (std::vector<std::string>{"x0.tmp", "y0.tmp"}));
}

// What a start finds of the backups that runs which were killed left, each made as the program makes
// it (a kill closes the files and deletes nothing).
TEST_F(BackupTest, AStartTakesUpOrNamesTheBackupsEarlierRunsLeft) {
    const Bytes original = Pattern(20000, 8);
    int otherCopy = 0;
    // Leaves x0.tmp with 20000 bytes and its side record y0.tmp, both closed, while the open file
    // has been edited down to 900 bytes. Several cases start from this state and then damage or
    // rename one part of it.
    auto killedWithBackup = [&] {
        Open(original);
        ASSERT_EQ(MakeBackup(), kBackupDone);
        Replace(Pattern(900, 9));
        ReleaseBackupHold(false);
    };
    // leave sets up the state before the start, pending says whether a backup must be taken up,
    // said is a piece of text the terminal must contain, and left is the sorted list of temporary
    // files that must remain.
    struct Case {
        const char* what;
        std::function<void()> leave;
        bool pending;
        const char* said;  // "" for nothing
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"a partial copy",
         [&] {
             Open(original);
             WriteBytes(dir / "p3.tmp", Pattern(700, 1));
         },
         false, "Removed p3.tmp, a backup that was being made when the program stopped", {}},
        {"a whole copy with its side record, not yet renamed",
         [&] {
             killedWithBackup();
             // Renaming x0.tmp back to p0.tmp gives the state just before the final rename. The
             // side record y0.tmp is already there, and the start has to remove both.
             fs::rename(dir / "x0.tmp", dir / "p0.tmp");
         },
         false, "Removed p0.tmp", {}},
        {"a backup of the open file", killedWithBackup, true,
         "A backup of 'data.bin' that an earlier run left (x0.tmp, 20000 bytes) is pending again", {"x0.tmp", "y0.tmp"}},
        {"a backup of another file",
         [&] {
             killedWithBackup();
             Open(Pattern(50, 2));
             // The open file becomes other.bin, and a new data.bin is then written in its old
             // place. The file that the backup belongs to thus exists with its original bytes, but
             // is not the one being edited.
             fs::rename(dir / "user" / "data.bin", dir / "user" / "other.bin");
             inputPath = (dir / "user" / "other.bin").string();
             editState.fileName.Set("other.bin");
             WriteBytes(dir / "user" / "data.bin", original);
         },
         false, "x0.tmp is a backup of '", {"x0.tmp", "y0.tmp"}},
        {"a backup of the open file, opened for read only",
         [&] {
             killedWithBackup();
             editState.fileWritable = editState.writeEnabled = kOff;
         },
         false, "The backup x0.tmp of 'data.bin' that an earlier run left is kept as it is; the file is open for read only.",
         {"x0.tmp", "y0.tmp"}},
        {"the pending backup of a copy that still runs",
         [&] {
             Open(original);
             ASSERT_EQ(MakeBackup(), kBackupDone);
             // The handle stays open under its number while backupHold forgets it, so StartAgain
             // cannot release it and finds a backup in use. The loop closes it before the next
             // case.
             otherCopy = backupHold.number;  // held by the other copy, not by this run
             backupHold = BackupHold{};
         },
         false, "", {"x0.tmp", "y0.tmp"}},
        {"a cut backup",
         [&] {
             killedWithBackup();
             // The side record still says 20000 bytes, so the cut shows when the two sizes are
             // compared.
             fs::resize_file(dir / "x0.tmp", 100);
         },
         false, "holds 100 bytes, not the 20000 it was made with; it is kept as it is", {"x0.tmp", "y0.tmp"}},
        {"a damaged side record",
         [&] {
             killedWithBackup();
             WriteBytes(dir / "y0.tmp", Pattern(512, 4));
         },
         false, "y0.tmp should say which file the backup x0.tmp is a copy of, but it cannot be read; both are kept",
         {"x0.tmp", "y0.tmp"}},
        {"a side record whose backup is gone",
         [&] {
             killedWithBackup();
             fs::remove(dir / "x0.tmp");
         },
         false, "", {}},
        {"a block a killed run was exporting",
         [&] {
             Open(original);
             WriteBytes(dir / "e2.tmp", Pattern(300, 5));
         },
         false, "Removed e2.tmp, a block that was being exported when the program stopped", {}},
        {"a block a running copy is exporting",
         [&] {
             Open(original);
             WriteBytes(dir / "e2.tmp", Pattern(300, 5));
             otherCopy = FreeFileNumber();
             ASSERT_EQ(FileOpen(otherCopy, (dir / "e2.tmp").string(), FileMode::ReadWrite), 0);
             // The lock is what tells this case from the one before: the same e2.tmp is removed
             // when nobody holds it and left alone, without a message, when somebody does.
             ASSERT_EQ(FileLock(otherCopy), 0);
         },
         false, "", {"e2.tmp"}},
        {"an abandoned backup",
         [&] {
             Open(original);
             ASSERT_EQ(MakeBackup(), kBackupDone);
             // Abandoning drops the side record and keeps the copy, so the next start finds
             // nothing that ties x0.tmp to a file and says nothing about it.
             AbandonBackup();
         },
         false, "", {"x0.tmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The handle is closed before the temporary files are removed, so that neither its lock
        // nor its number reaches the next case.
        if (otherCopy != 0) FileClose(otherCopy);  // that copy has ended
        otherCopy = 0;
        for (const std::string& name : TempFiles()) fs::remove(dir / name);
        c.leave();
        // The terminal text grows over all cases; remembering its length lets the check see only
        // what this start added.
        const size_t before = HeadlessTerminal().size();
        const uint8_t writable = editState.fileWritable;
        StartAgain();
        editState.fileWritable = writable;
        const std::string said = HeadlessTerminal().substr(before);
        EXPECT_EQ(editState.backupPending, c.pending ? kOn : kOff);
        if (*c.said) EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else EXPECT_EQ(said, "");
        std::vector<std::string> left = TempFiles();
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        if (!c.pending) continue;
        EXPECT_EQ(editState.backupName.Get(), "x0.tmp");
        ASSERT_EQ(RestoreBackup(), kBackupDone) << "the backup taken up restores";
        EXPECT_EQ(File(), original);
        EXPECT_TRUE(TempFiles().empty());
    }
}

// A taken-up backup is this run's: the exit deletes it with its side record, and until then a
// second start leaves it alone.
// A backup that cannot be deleted (here a folder stands at its name) stays pending after Delete,
// which says so, and keeps its side record at exit, so that a later start offers it again.
TEST_F(BackupTest, ABackupThatCannotBeDeletedIsNeverForgotten) {
    Open(Pattern(1000, 4));
    ASSERT_EQ(MakeBackup(), kBackupDone);
    fs::remove(Backup());
    fs::create_directory(Backup());
    // An empty folder could be removed like a file, so one byte inside makes sure that the
    // deletion fails.
    WriteBytes(Backup() / "inside", {1});
    EXPECT_EQ(DeleteBackup(), kBackupFailed);
    EXPECT_EQ(editState.backupPending, kOn);
    EXPECT_EQ(editState.backupName.Get(), "x0.tmp");
    ReleaseBackupAtExit();
    EXPECT_TRUE(fs::exists(dir / "y0.tmp")) << "the side record still names it";
    fs::remove_all(dir / "x0.tmp");
}

TEST_F(BackupTest, ABackupTakenUpIsHeldAndGoesAtExit) {
    Open(Pattern(5000, 1));
    ASSERT_EQ(MakeBackup(), kBackupDone);
    StartAgain();
    ASSERT_EQ(editState.backupPending, kOn);
    // Plays a second program in the same process: the real hold is set aside with its file still
    // open, and the globals then look as if no backup had been taken up.
    const BackupHold held = backupHold;
    backupHold = BackupHold{};
    editState.backupPending = kOff;
    TakeUpLeftoverBackups();
    EXPECT_EQ(editState.backupPending, kOff) << "held by the first start";
    // Puts the first run's hold and pending flag back, because the exit deletes only what this run
    // holds.
    backupHold = held;
    editState.backupPending = kOn;
    ReleaseBackupAtExit();
    EXPECT_TRUE(TempFiles().empty());
    EXPECT_NE(HeadlessTerminal().find("The pending backup x0.tmp of 'data.bin' was deleted at exit."), std::string::npos)
        << "Data > Exit asks nothing: the terminal says it";
}

// A restore that failed part way keeps its record, which takes its bytes from the backup: exit,
// Delete and a new backup all leave that backup, the exit question and the dialog say where the
// file's bytes are, and the next start makes the file whole.
TEST_F(BackupTest, ABackupAKeptRecordNeedsSurvivesExitDeleteAndANewBackup) {
    const Bytes original = Pattern(3 << 20, 2);
    enum class Then { Exit, Delete, NewBackup };
    for (Then then : {Then::Exit, Then::Delete, Then::NewBackup}) {
        // The original has 3 MiB, so 1 MiB makes the restore lengthen the file and 4 MiB makes it
        // shorten it.
        for (size_t edited : {size_t{1} << 20, size_t{4} << 20}) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(then) << ", " << edited << " bytes");
            bool torn = false;
            // Tries later and later failures until one leaves the file changed and a record kept.
            // The loop stops with exactly that state in place, and the cases below work on it.
            for (int writes = 0; writes < 12 && !torn; writes++) {
                for (const std::string& name : TempFiles()) fs::remove(dir / name);
                Open(original);
                ASSERT_EQ(MakeBackup(), kBackupDone);
                Replace(Pattern(edited, 5));
                InjectWriteFailure(writes);
                const uint8_t rc = RestoreBackup();
                InjectWriteFailure(-1);
                // A write that failed before the file changed leaves a record that proves nothing was done.
                torn = rc != kBackupDone && !Records().empty() && File() != Pattern(edited, 5);
            }
            ASSERT_TRUE(torn);
            const std::string backup = editState.backupName.Get();
            ASSERT_TRUE(BackupNeeded());
            currentFont = EditorFont();
            switch (then) {
            case Then::Exit:
                // The key is queued before the call, since the question waits for its answer
                // inside ConfirmExit.
                HeadlessKeys("y");
                EXPECT_EQ(ConfirmExit(), 255);
                EXPECT_EQ(ScreenText(144, 76, 44, 0xFFC8C8C8, 0xFF404040), "The file is not whole: restoring it stopped.");
                EXPECT_EQ(TrimBlanks(ScreenText(160, 92, 40, 0xFFC8C8C8, 0xFF404040)), "Its bytes are kept in " + backup);
                EXPECT_EQ(ScreenText(200, 124, 30, 0xFFC8C8C8, 0xFF404040), "Are you sure you want to exit?");
                ReleaseBackupAtExit();
                break;
            case Then::Delete:
                EXPECT_EQ(editState.writeEnabled, kOff) << "the kept record holds writing";
                EXPECT_FALSE(HandleActiveStatusPanel(kBackupIconX, kIconY, 0)) << "no backup dialog while writing is off";
                // The dialog is run directly because the icon refuses to open it here. The steps
                // are a release, a press on Delete at x 280 and a release; the queued space then
                // closes the box that follows.
                for (int buttons : {0, 1, 0}) HeadlessMouse(280, 170, buttons);
                HeadlessKeys(" ");  // the box that says why the backup stays
                RunBackupDialog();
                EXPECT_EQ(ScreenText(96, 76, 53, 0xFFFFFFFF, 0xFF404040),
                          "The file is not whole: restoring it stopped part way.");
                EXPECT_EQ(editState.backupPending, kOn) << "Delete keeps a backup the file needs";
                EXPECT_EQ(HeadlessPendingSteps(), 0u);
                break;
            case Then::NewBackup:
                // Abandoning ends the pending state so that a new backup can be made. The old file
                // still occupies its name, so the new one gets another, and the exit must delete
                // the new one alone.
                AbandonBackup();
                ASSERT_EQ(MakeBackup(), kBackupDone);
                EXPECT_NE(editState.backupName.Get(), backup);
                ReleaseBackupAtExit();
                break;
            }
            ASSERT_EQ(ReadBytes(dir / backup), original) << "the backup is still whole";
            StartAgain();
            EXPECT_EQ(File(), original) << "the next start finished the restore";
            EXPECT_TRUE(TempFiles().empty()) << TempFiles()[0];
            EXPECT_EQ(editState.backupPending, kOff);
            // Clears queued input and the screen for the next round. The program directory is set
            // again afterwards, since the following rounds look for their files there.
            HeadlessReset();
            HeadlessSetExecutableDir(dir.string());
        }
    }
}

TEST_F(BackupTest, TheIconMakesABackupAndOpensTheDialog) {
    const Bytes original = Pattern(3000, 5);
    Open(original);
    HandleActiveStatusPanel(kBackupIconX, kIconY, 0);
    // With no backup pending the click makes one at once; the next click, with one pending, opens
    // the dialog instead. Each press is followed by a release so that the next one counts as a
    // click.
    EXPECT_EQ(HandleActiveStatusPanel(kBackupIconX, kIconY, 1), 0) << "making a backup reports no change";
    HandleActiveStatusPanel(kBackupIconX, kIconY, 0);
    ASSERT_EQ(editState.backupPending, kOn);
    fs::path first = Backup();

    ChooseInDialog(430);  // Cancel
    EXPECT_EQ(ScreenText(128, 112, 50, 0xFFFFFFFF, 0xFF404040), "What would you like to do with the current backup?");
    EXPECT_EQ(editState.backupPending, kOn);
    EXPECT_EQ(HeadlessPendingSteps(), 0u) << "the dialog waited for the release";

    Replace(Pattern(10, 6));
    ChooseInDialog(200);  // Restore
    EXPECT_EQ(File(), original);
    EXPECT_EQ(editState.fileSize, 3000u);
    EXPECT_FALSE(fs::exists(first));

    HandleActiveStatusPanel(kBackupIconX, kIconY, 1);
    HandleActiveStatusPanel(kBackupIconX, kIconY, 0);
    // The restore above removed its backup, so this is a new file that the same variable now
    // follows.
    first = Backup();
    ChooseInDialog(350);  // Abandon: no longer pending, the file stays
    EXPECT_EQ(editState.backupPending, kOff);
    EXPECT_TRUE(fs::exists(first));
    HandleActiveStatusPanel(kBackupIconX, kIconY, 1);
    HandleActiveStatusPanel(kBackupIconX, kIconY, 0);
    EXPECT_NE(Backup(), first) << "a later backup takes a new name";

    fs::path second = Backup();
    ChooseInDialog(280);  // Delete
    EXPECT_EQ(editState.backupPending, kOff);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(File(), original);

    editState.writeEnabled = kOff;
    HandleActiveStatusPanel(kBackupIconX, kIconY, 1);
    EXPECT_EQ(editState.backupPending, kOff) << "writing off: the backup icon does nothing";
}

}  // namespace
