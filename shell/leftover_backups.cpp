#include "shell/leftover_backups.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/backup_record.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/recovery/edit_record.h"

namespace {

void Note(const std::string& text) {
    TerminalText("", kLightGrey, true);
    TerminalText(text, kLightGrey, true);
}

std::vector<std::string> Named(const char* pattern) {
    std::vector<std::string> names = FileList(programDir, pattern);
    std::sort(names.begin(), names.end());
    return names;
}

// Opens `name` of programDir and locks it as file number; 0 when it is missing or a running copy holds it.
int OpenLocked(const std::string& name) {
    int number = FreeFileNumber();
    if (number == 0 || FileOpen(number, programDir + name, FileMode::ReadOnly) != 0) return 0;
    if (FileLock(number) != 0) {
        FileClose(number);
        return 0;
    }
    return number;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.node == b.node; }

// A copy that never got its name: the open file was not changed by making it, so nothing is lost.
void RemovePartialCopies() {
    for (const std::string& partial : Named("p*.tmp")) {
        const std::string backup = BackupNameOf(partial);
        if (backup.empty()) continue;
        const int copy = OpenLocked(partial);
        if (copy == 0) continue;  // being made by a running copy
        const std::string sideName = BackupSideRecordName(backup);
        int side = 0;
        if (FileExists(programDir + sideName) && (side = OpenLocked(sideName)) == 0) {
            FileClose(copy);  // its maker is still renaming it
            continue;
        }
        FileDelete(programDir + partial);
        if (side != 0) FileDelete(programDir + sideName);
        FileClose(copy);
        if (side != 0) FileClose(side);
        DirectorySync(programDir);
        Note("Removed " + partial + ", a backup that was being made when the program stopped; the file it was "
             "copying had not been changed by it.");
    }
}

// A block that an Export was writing when its run stopped: the block is still in its file, and the
// exchange file was not touched.
void RemoveUnfinishedExports() {
    for (const std::string& name : Named((std::string(1, kExportTempPrefix) + "*.tmp").c_str())) {
        if (!IsEditRecordName(name, kExportTempPrefix)) continue;  // the same form of name: prefix, number, ".tmp"
        const int temp = OpenLocked(name);
        if (temp == 0) continue;  // being written by a running copy
        FileDelete(programDir + name);
        FileClose(temp);
        DirectorySync(programDir);
        Note("Removed " + name + ", a block that was being exported when the program stopped; nothing else "
             "was changed by it.");
    }
}

}  // namespace

void TakeUpLeftoverBackups() {
    RemovePartialCopies();
    RemoveUnfinishedExports();
    FileIdentity self;
    const bool selfKnown = FileIsOpen(inputFile) && FileIdentityOf(inputFile, self);
    const std::string fileName = "'" + TrimBlanks(editState.fileName.Get()) + "'";
    for (const std::string& sideName : Named("y*.tmp")) {
        const std::string backup = BackupNameOf(sideName);
        if (backup.empty()) continue;
        const int side = OpenLocked(sideName);
        if (side == 0) continue;  // the pending backup of a running copy
        BackupSideRecord r;
        if (!ReadBackupSideRecord(side, r)) {
            FileClose(side);
            Note(sideName + " should say which file the backup " + backup + " is a copy of, but it cannot be read; "
                 "both are kept.");
            continue;
        }
        const std::string backupPath = programDir + backup;
        if (!FileExists(backupPath)) {
            // Its backup was restored or deleted: the side record says nothing any more.
            FileDelete(programDir + sideName);
            FileClose(side);
            continue;
        }
        const bool whole = FileLengthOf(backupPath) == r.length;
        const bool ofThisFile = selfKnown && SameIdentity(r.target, self) && SameFile(r.targetPath, inputPath);
        if (!whole) {
            Note("The backup " + backup + " of '" + r.targetPath + "' holds " + std::to_string(FileLengthOf(backupPath)) +
                 " bytes, not the " + std::to_string(r.length) + " it was made with; it is kept as it is.");
        } else if (ofThisFile && !editState.backupPending && editState.fileWritable) {
            editState.backupName.Set(backup);
            editState.backupPending = kOn;
            HoldBackupSideRecord(side, sideName);
            Note("A backup of " + fileName + " that an earlier run left (" + backup + ", " + std::to_string(r.length) +
                 " bytes) is pending again: Restore brings it back, Delete removes it.");
            continue;
        } else if (ofThisFile) {
            Note("The backup " + backup + " of " + fileName + " that an earlier run left is kept as it is; " +
                 (editState.fileWritable ? "another backup is pending." : "the file is open for read only."));
        } else {
            Note(backup + " is a backup of '" + r.targetPath + "' that an earlier run left; it is kept until that "
                 "file is opened.");
        }
        FileClose(side);
    }
}
