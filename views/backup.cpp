#include "views/backup.h"

#include <algorithm>
#include <string>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_record.h"
#include "shell/edit_recovery.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/message_box.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"
#include "views/view_frame.h"

namespace {

std::string BackupPath() { return programDir + editState.backupName.Get(); }

void ForgetBackup() {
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
    SyncActiveView();
    return kBackupDone;
}

}  // namespace

uint8_t MakeBackup() {
    int copy = FreeFileNumber();
    if (copy == 0) return kBackupFailed;
    // Claimed by an exclusive create, so a second copy of the program never shares the name.
    std::string name = CreateFreeTempFile(copy);
    if (name.empty()) return kBackupFailed;
    uint64_t length = FileLength(inputFile);
    bool complete = CopyFileRange(inputFile, 1, length, static_cast<int16_t>(copy), 1, kSyncNext) == 0 &&
                    FileLength(copy) == length && FileSyncData(copy) == 0;
    FileClose(copy);
    if (!complete) {
        // An incomplete copy is no backup; it would only lie in the program directory.
        FileDelete(programDir + name);
        return kBackupFailed;
    }
    DirectorySync(programDir);  // a restore's record names the backup: its name must hold after a crash
    editState.backupName.Set(name);
    editState.backupPending = kOn;
    return kBackupDone;
}

uint8_t RestoreBackup() {
    // A restore that stopped part way left its record: finishing it is this restore.
    if (RecoverInterruptedEdits(false) && !editState.backupPending) return FollowRestoredFile();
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
    r.targetPath = inputPath;
    OpenEditRecord record = CreateEditRecord();
    if (record.number == 0 || !FileIdentityOf(inputFile, r.target) || SealEditRecord(record, r) != 0) {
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

void DeleteBackup() {
    FileDelete(BackupPath());
    ForgetBackup();
}

void AbandonBackup() { ForgetBackup(); }

void RunBackupDialog() {
    UiFontScope uiFont;
    LockFrame();
    DrawDialogFrame(500, 160);
    SetTextColours(kUiWhite, kUiFace);
    DrawText(128, 112, "What would you like to do with the current backup?");
    UnlockFrame();
    buttonCount = 0;
    AddButton(180, 160, "Restore", 1);
    AddButton(260, 160, "Delete", 2);
    AddButton(332, 160, "Abandon", 3);
    AddButton(412, 160, "Cancel", 4);
    uint16_t choice = 0;
    while ((choice = PollButtons()) == 0) IdleWaitIgnoringKeys();
    buttonCount = 0;
    WaitForButtonRelease();

    if (choice == 1 && RestoreBackup() != kBackupDone)
        ShowFileProblem("Restoring failed; the backup is kept.");
    else if (choice == 2) DeleteBackup();
    else if (choice == 3) AbandonBackup();
    LockFrame();
    DrawStatusIcons();
    UnlockFrame();
}
