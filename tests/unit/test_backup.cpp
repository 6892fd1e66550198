#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "shell/backup_record.h"
#include "shell/edit_recovery.h"
#include "shell/leftover_backups.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/backup.h"
#include "views/status_panel.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr int kBackupIconX = 557, kIconY = 288;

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
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    void Open(const Bytes& bytes) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        fs::remove(dir / "user" / "link.bin");
        WriteBytes(dir / "user" / "data.bin", bytes);
        fs::create_hard_link(dir / "user" / "data.bin", dir / "user" / "link.bin");
        inputPath = (dir / "user" / "data.bin").string();
        ASSERT_EQ(FileOpen(inputFile, inputPath, FileMode::ReadWrite), 0);
        editState = EditState{};
        editState.fileWritable = editState.writeEnabled = kOn;
        editState.fileSize = bytes.size();
        editState.editableEnd = EditableEndFor(editState);
        editState.cursorPos = editState.pageTop = 1;
        editState.viewMode = editState.prevViewMode = 2;
    }
    // Changes the open file as the views do: writes through the handle and sets its length.
    static void Replace(const Bytes& bytes) {
        ASSERT_EQ(FileWrite(inputFile, 1, bytes.data(), bytes.size()), 0);
        ASSERT_EQ(FileSetLength(inputFile, bytes.size()), 0);
        editState.fileSize = bytes.size();
        editState.editableEnd = EditableEndFor(editState);
    }
    // What a new start of the program on the open file does with what the last run left.
    static void StartAgain() {
        ReleaseBackupHold(false);
        editState.backupPending = kOff;
        editState.backupName.Set("");
        RecoverInterruptedEdits(true);
        TakeUpLeftoverBackups();
    }
    Bytes File() const { return ReadBytes(dir / "user" / "link.bin"); }
    std::vector<std::string> Records() const {
        std::vector<std::string> names;
        for (const std::string& n : TempFiles())
            if (n[0] == 'j') names.push_back(n);
        return names;
    }
    fs::path Backup() const { return dir / editState.backupName.Get(); }
    std::vector<std::string> TempFiles() const {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".tmp") names.push_back(e.path().filename().string());
        return names;
    }
    // Clicks the backup icon, then the dialog button at x, then lets go.
    static void ChooseInDialog(int buttonX) {
        HandleStatusPanel(kBackupIconX, kIconY, 0);
        HeadlessMouse(buttonX, 170, 0);
        HeadlessMouse(buttonX, 170, 1);
        HeadlessMouse(buttonX, 170, 0);
        EXPECT_EQ(HandleStatusPanel(kBackupIconX, kIconY, 1), 255);
        HandleStatusPanel(kBackupIconX, kIconY, 0);
    }
};

TEST_F(BackupTest, MakeEditRestoreShorterAndLonger) {
    for (size_t later : {100u, 40000u}) {
        const Bytes original = Pattern(20000, 1);
        Open(original);
        ASSERT_EQ(MakeBackup(), kBackupDone);
        EXPECT_EQ(editState.backupPending, kOn);
        EXPECT_EQ(ReadBytes(Backup()), original);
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
        EXPECT_LE(editState.cursorPos - editState.pageTop, 255u) << "the view's sync ran";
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
            for (int okWrites = 0; okWrites < 20 && !succeeded; okWrites++) {
                SCOPED_TRACE(testing::Message() << edited << " bytes, write " << okWrites);
                for (const std::string& name : TempFiles()) fs::remove(dir / name);
                Open(original);
                ASSERT_EQ(MakeBackup(), kBackupDone);
                const std::string backupName = editState.backupName.Get();
                Replace(Pattern(edited, 7));
                const EditState before = editState;
                InjectWriteFailure(okWrites);
                uint8_t rc = RestoreBackup();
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
                if (Records().empty()) {
                    EXPECT_EQ(File(), Pattern(edited, 7)) << "changed without a record to finish it";
                    continue;
                }
                sawKept = true;
                if (nextStart) {
                    StartAgain();
                    EXPECT_EQ(editState.backupPending, kOff) << "the restore took its backup along";
                } else {
                    EXPECT_EQ(RestoreBackup(), kBackupDone) << "the next try finishes the restore";
                    EXPECT_EQ(editState.fileSize, original.size());
                }
                EXPECT_EQ(File(), original);
                EXPECT_TRUE(TempFiles().empty()) << "the record and the backup are gone";
                EXPECT_EQ(editState.backupPending, kOff);
            }
            EXPECT_TRUE(succeeded);
            EXPECT_TRUE(sawKept);
        }
    }
}

TEST_F(BackupTest, NamesAreClaimedAndAnIncompleteCopyIsNoBackup) {
    Open(Pattern(1000, 4));
    WriteBytes(dir / "x0.tmp", {1, 2, 3});
    ASSERT_EQ(MakeBackup(), kBackupDone);
    EXPECT_EQ(editState.backupName.Get(), "x1.tmp") << "an existing temporary file is never overwritten";
    EXPECT_EQ(ReadBytes(dir / "x0.tmp"), (Bytes{1, 2, 3}));
    DeleteBackup();
    EXPECT_FALSE(fs::exists(dir / "x1.tmp"));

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

TEST_F(BackupTest, TheIconMakesABackupAndOpensTheDialog) {
    const Bytes original = Pattern(3000, 5);
    Open(original);
    HandleStatusPanel(kBackupIconX, kIconY, 0);
    EXPECT_EQ(HandleStatusPanel(kBackupIconX, kIconY, 1), 0) << "making a backup reports no change";
    HandleStatusPanel(kBackupIconX, kIconY, 0);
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

    HandleStatusPanel(kBackupIconX, kIconY, 1);
    HandleStatusPanel(kBackupIconX, kIconY, 0);
    first = Backup();
    ChooseInDialog(350);  // Abandon: no longer pending, the file stays
    EXPECT_EQ(editState.backupPending, kOff);
    EXPECT_TRUE(fs::exists(first));
    HandleStatusPanel(kBackupIconX, kIconY, 1);
    HandleStatusPanel(kBackupIconX, kIconY, 0);
    EXPECT_NE(Backup(), first) << "a later backup takes a new name";

    fs::path second = Backup();
    ChooseInDialog(280);  // Delete
    EXPECT_EQ(editState.backupPending, kOff);
    EXPECT_FALSE(fs::exists(second));
    EXPECT_EQ(File(), original);

    editState.writeEnabled = kOff;
    HandleStatusPanel(kBackupIconX, kIconY, 1);
    EXPECT_EQ(editState.backupPending, kOff) << "writing off: the backup icon does nothing";
}

}  // namespace
