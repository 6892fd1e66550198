#include "shell/edit_recovery.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_record.h"
#include "shell/edit_state.h"
#include "shell/terminal_messages.h"

namespace {

void Note(const std::string& text) {
    TerminalText("", kLightGrey, true);
    TerminalText(text, kLightGrey, true);
}

std::string OpenFileName() { return "'" + TrimBlanks(editState.fileName.Get()) + "'"; }

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.node == b.node; }

// The open file already holds the record's after-image: the edit ended and only its record stayed.
bool AlreadyFinished(const EditRecord& r) {
    uint64_t sum = 0;
    return FileLength(inputFile) == r.newLength && FileRangeSum(inputFile, r.first, r.dataLength, sum) &&
           sum == r.dataSum;
}

// Applies a whole record of the open file, which `record` holds open and locked. True when the
// record (and the file its bytes came from) may be deleted.
bool FinishEdit(int record, const std::string& name, const EditRecord& r, bool startUp, bool& changed) {
    auto kept = [&](const std::string& what) {
        if (startUp) Note("An interrupted edit of " + OpenFileName() + " " + what + "; it is kept in " + name + ".");
        return false;
    };
    const uint64_t length = FileLength(inputFile);
    // While the edit ran the file's length stayed between its old and its new length.
    if (length < std::min(r.oldLength, r.newLength) || length > std::max(r.oldLength, r.newLength))
        return kept("was not applied: the file's length changed since");
    if (!editState.fileWritable) return kept("was not applied: the file is open for read only");
    int from = record;
    uint64_t fromPos = kEditRecordHeaderBytes + 1;
    uint64_t sum = 0;
    bool bytesGood;
    if (r.sourceName.empty()) {
        bytesGood = FileLength(record) == kEditRecordHeaderBytes + r.dataLength &&
                    FileRangeSum(record, fromPos, r.dataLength, sum) && sum == r.dataSum;
    } else {
        from = FreeFileNumber();
        fromPos = 1;
        bytesGood = from != 0 && FileOpen(from, programDir + r.sourceName, FileMode::ReadOnly) == 0 &&
                    FileLength(from) == r.dataLength && FileRangeSum(from, 1, r.dataLength, sum) && sum == r.dataSum;
    }
    auto closeSource = [&] {
        if (from != record && from != 0 && FileIsOpen(from)) FileClose(from);
    };
    if (!bytesGood) {
        closeSource();
        if (AlreadyFinished(r)) {
            Note("An edit of " + OpenFileName() + " had already finished; its record " + name + " was removed.");
            return true;
        }
        return kept("was not applied: its saved bytes are damaged");
    }
    ApplyResult result = ApplyEditRecord(r, from, fromPos);
    closeSource();
    if (result != ApplyResult::Done) {
        if (result == ApplyResult::Torn) changed = true;
        return kept("could not be finished: the file could not be written");
    }
    changed = true;
    // The bytes came from a file of their own (a backup): it has served its purpose.
    if (!r.sourceName.empty()) {
        FileDelete(programDir + r.sourceName);
        if (r.sourceName == editState.backupName.Get()) {
            editState.backupName.Set("");
            editState.backupPending = kOff;
        }
    }
    Note("Finished an interrupted edit of " + OpenFileName() + ": " + std::to_string(r.dataLength) +
         " bytes written from position " + std::to_string(r.first) + ", the file now holds " +
         std::to_string(r.newLength) + " bytes.");
    return true;
}

}  // namespace

bool RecoverInterruptedEdits(bool startUp) {
    FileIdentity self;
    const bool selfKnown = FileIsOpen(inputFile) && FileIdentityOf(inputFile, self);
    std::vector<std::string> names = FileList(programDir, "j*.tmp");
    std::sort(names.begin(), names.end());
    bool changed = false;
    for (const std::string& name : names) {
        if (!IsEditRecordName(name)) continue;
        const std::string path = programDir + name;
        int record = FreeFileNumber();
        if (record == 0 || FileOpen(record, path, FileMode::ReadOnly) != 0) continue;
        // A running copy of the program holds its record locked while it writes or applies it.
        if (FileLock(record) != 0) {
            FileClose(record);
            continue;
        }
        uint8_t header[kEditRecordHeaderBytes];
        size_t got = 0;
        FileRead(record, 1, header, sizeof header, &got);
        EditRecord r;
        bool remove = false;
        switch (DecodeEditRecord(header, got, r)) {
        case RecordState::Unready:
            remove = true;
            if (startUp)
                Note("Removed " + name + ", an edit record that was never completed; no file had been changed by it.");
            break;
        case RecordState::Damaged:
            if (startUp) Note("The edit record " + name + " is damaged and was not applied; it is kept.");
            break;
        case RecordState::Ready:
            if (selfKnown && SameIdentity(r.target, self) && HeadMatches(r))
                remove = FinishEdit(record, name, r, startUp, changed);
            else if (startUp)
                Note(name + " holds an interrupted edit of '" + r.targetPath +
                     "'; it is kept until that file is opened.");
            break;
        }
        // Deleted while still locked, so that no other start takes it up in between.
        if (remove) FileDelete(path);
        FileClose(record);
        if (remove) DirectorySync(programDir);
    }
    return changed;
}

bool RecordNeedsFile(const std::string& name) {
    if (name.empty()) return false;
    for (const std::string& recordName : FileList(programDir, "j*.tmp")) {
        if (!IsEditRecordName(recordName)) continue;
        int record = FreeFileNumber();
        if (record == 0 || FileOpen(record, programDir + recordName, FileMode::ReadOnly) != 0) continue;
        uint8_t header[kEditRecordHeaderBytes];
        size_t got = 0;
        const bool read = FileRead(record, 1, header, sizeof header, &got) == 0;
        FileClose(record);
        if (!read) continue;
        EditRecord r;
        switch (DecodeEditRecord(header, got, r)) {
        case RecordState::Ready:
            if (r.sourceName == name) return true;
            break;
        case RecordState::Unready: break;
        case RecordState::Damaged:
            // The name as a whole field: it ends in a zero byte of the header.
            const std::string bytes(reinterpret_cast<const char*>(header), got);
            for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1))
                if (at + name.size() < bytes.size() && bytes[at + name.size()] == '\0') return true;
            break;
        }
    }
    return false;
}
