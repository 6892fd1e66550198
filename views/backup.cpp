#include "views/backup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/backup_record.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/message_box.h"
#include "shell/palette.h"
#include "shell/recovery/edit_record.h"
#include "shell/recovery/edit_recovery.h"
#include "shell/text_drawing.h"

namespace {

std::string BackupPath() { return programDir + editState.backupName.Get(); }

// The backup is no longer pending; with `removeSideRecord` no later start takes it up again.
void ForgetBackup(bool removeSideRecord = true) {
    ReleaseBackupHold(removeSideRecord);
    editState.backupName.Set("");
    editState.backupPending = kOff;
}

// The cursor and the block follow the restored file's length.
uint8_t FollowRestoredFile() {
    EditState& e = editState;
    e.fileSize = FileLength(inputFile);
    e.editableEnd = EditableEndFor(e);
    if (e.cursorPos > e.editableEnd) e.cursorPos = e.editableEnd;
    if (e.blockStart > e.editableEnd) e.blockStart = e.blockEnd = 0;
    else if (e.blockEnd > e.editableEnd) e.blockEnd = e.editableEnd;
    return kBackupDone;
}

void Discard(int& number, const std::string& path) {
    if (number != 0) FileClose(number);
    number = 0;
    if (!path.empty()) FileDelete(path);
}

}  // namespace

uint8_t MakeBackup() {
    // The side record of a backup that a finished restore took along says nothing any more.
    if (!editState.backupPending) ReleaseBackupHold(true);
    int copy = FreeFileNumber();
    if (copy == 0) return kBackupFailed;
    // Made under a name no start takes for a backup, and locked, so that a start of another copy
    // meanwhile leaves it alone; it is named a backup only once it is whole on disk.
    const std::string name = ClaimBackupName(copy);
    if (name.empty()) return kBackupFailed;
    const std::string partialPath = programDir + PartialBackupName(name);
    const std::string sideName = BackupSideRecordName(name);
    BackupSideRecord r;
    r.length = FileLength(inputFile);
    r.targetPath = inputPath;
    bool complete = FileIdentityOf(inputFile, r.target) &&
                    CopyFileRange(inputFile, 1, r.length, static_cast<int16_t>(copy), 1, kSyncNext) == 0 &&
                    FileLength(copy) == r.length && FileSyncData(copy) == 0;
    int side = complete ? FreeFileNumber() : 0;
    std::string sidePath;
    if (side != 0 && FileOpen(side, programDir + sideName, FileMode::CreateNew) == 0) sidePath = programDir + sideName;
    else side = 0;
    complete = complete && side != 0 && FileLock(side) == 0 && WriteBackupSideRecord(side, r) == 0 &&
               FileRenameNew(partialPath, programDir + name) == 0;  // never over a file another run made
    if (!complete) {
        // An incomplete copy is no backup; it would only lie in the program directory.
        Discard(copy, partialPath);
        Discard(side, sidePath);
        DirectorySync(programDir);
        return kBackupFailed;
    }
    DirectorySync(programDir);  // a restore's record names the backup: its name must hold after a crash
    FileClose(copy);
    HoldBackupSideRecord(side, sideName);
    editState.backupName.Set(name);
    editState.backupPending = kOn;
    return kBackupDone;
}

uint8_t RestoreBackup() {
    if (!editState.backupPending) return kBackupFailed;
    // A restore that stopped part way left its record: finishing it is this restore.
    RecoverInterruptedEdits(false);
    if (!editState.backupPending) {
        ForgetBackup();
        return FollowRestoredFile();
    }
    if (AnotherCopyEditsTheFile()) return kBackupFailed;
    int backup = FreeFileNumber();
    if (backup == 0 || FileOpen(backup, BackupPath(), FileMode::ReadOnly) != 0) return kBackupFailed;
    // The file is written in place and then cut to the backup's length: it is never deleted, so it
    // keeps its identity. The record names the backup as the bytes to restore, so that a start after
    // a crash part way finishes the restore.
    EditRecord r;
    r.oldLength = FileLength(inputFile);
    r.newLength = r.dataLength = FileLength(backup);
    r.first = 1;
    r.sourceName = editState.backupName.Get();
    OpenEditRecord record = BeginEditRecord(r);
    if (record.number == 0 || SealEditRecord(record, r) != 0) {
        DiscardEditRecord(record);
        FileClose(backup);
        return kBackupFailed;
    }
    ApplyResult result = ApplyEditRecord(r, backup, 1);
    FileClose(backup);
    if (result != ApplyResult::Done) {
        if (result == ApplyResult::Torn) KeepEditRecord(record);
        else DiscardEditRecord(record);
        return kBackupFailed;
    }
    // The backup goes before its record: a record left without it is seen to be finished.
    FileDelete(BackupPath());
    DiscardEditRecord(record);
    ForgetBackup();
    return FollowRestoredFile();
}

uint8_t DeleteBackup() {
    if (BackupNeeded()) return kBackupNeeded;
    if (FileDelete(BackupPath()) != 0) return kBackupFailed;  // still there, so still pending
    ForgetBackup();
    return kBackupDone;
}

// The file stays in the program directory; a backup that the file needs keeps its side record,
// so that a later start offers it again.
void AbandonBackup() { ForgetBackup(!BackupNeeded()); }

void ReleaseBackupAtExit() {
    if (!editState.backupPending) {
        ReleaseBackupHold(true);  // a restore finished by a later edit's recovery
        return;
    }
    if (BackupNeeded()) {
        ReleaseBackupHold(false);
        return;
    }
    // Data > Exit leaves without the question: the terminal still says where the earlier state went.
    const bool deleted = FileDelete(BackupPath()) == 0;
    if (deleted) {
        TerminalText("", kLightGrey, true);
        TerminalText("The pending backup " + editState.backupName.Get() + " of '" +
                         TrimBlanks(editState.fileName.Get()) + "' was deleted at exit.",
                     kLightGrey, true);
    }
    ForgetBackup(deleted);  // one that could not go keeps its side record, so a later start offers it again
}

bool RunBackupDialog() {
    UiFontScope uiFont;
    {
        FrameLock lock;
        DrawDialogFrame(500, 160);
        SetTextColours(kUiWhite, kUiFace);
        DrawText(128, 112, "What would you like to do with the current backup?");
        if (BackupNeeded()) {
            std::vector<std::string> lines = BackupNeededLines(60);
            for (size_t i = 0; i < lines.size(); i++) DrawText(96, static_cast<uint16_t>(76 + 16 * i), lines[i]);
        }
    }
    uint16_t choice = 0;
    {
        DialogButtons buttons;
        AddButton(180, 160, "Restore", 1);
        AddButton(260, 160, "Delete", 2);
        AddButton(332, 160, "Abandon", 3);
        AddButton(412, 160, "Cancel", 4);
        while ((choice = PollButtons()) == 0) IdleWaitIgnoringKeys();
    }
    WaitForButtonRelease();

    bool restored = false;
    if (choice == 1) {
        restored = RestoreBackup() == kBackupDone;
        if (!restored) ShowFileProblem("Restoring failed; the backup is kept.");
    } else if (choice == 2) {
        const uint8_t deleted = DeleteBackup();
        if (deleted == kBackupNeeded)
            ShowFileProblem("The backup " + editState.backupName.Get() + " is kept: the file needs its bytes to be whole.");
        else if (deleted != kBackupDone)
            ShowFileProblem("Could not delete the backup " + editState.backupName.Get() + "; it is kept.");
    } else if (choice == 3) {
        AbandonBackup();
    }
    {
        FrameLock lock;
        DrawStatusIcons();
    }
    return restored;
}
