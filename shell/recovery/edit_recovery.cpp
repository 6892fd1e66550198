#include "shell/recovery/edit_recovery.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/message_box.h"
#include "shell/recovery/edit_record.h"
#include "shell/terminal_messages.h"

namespace {

constexpr size_t kReadChunk = 1 << 20;

void Note(const std::string& text) {
    TerminalText("", kLightGrey, true);
    TerminalText(text, kLightGrey, true);
}

std::string OpenFileName() { return "'" + TrimBlanks(editState.fileName.Get()) + "'"; }

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.node == b.node; }

// Checksums, piece by piece, of the bytes that file `number` holds for positions first..upTo of the
// range, where the range's first position lies at `at` in that file.
bool SumPieces(int number, uint64_t at, const EditRecord& r, uint64_t upTo, std::vector<uint64_t>& sums) {
    PieceSums pieces(r, sums, r.first);
    return upTo < r.first || AddFileBytes(number, at, upTo - r.first + 1, pieces);
}

// Positions from..to of the open file hold only zero bytes.
bool AllZero(uint64_t from, uint64_t to) {
    std::vector<uint8_t> chunk(kReadChunk);
    for (uint64_t p = from; p <= to;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(to - p + 1, kReadChunk));
        size_t got = 0;
        if (FileRead(inputFile, p, chunk.data(), n, &got) != 0 || got != n) return false;
        if (std::any_of(chunk.begin(), chunk.begin() + static_cast<long>(n), [](uint8_t b) { return b != 0; }))
            return false;
        p += n;
    }
    return true;
}

enum class FileState { Before, After, Between, Foreign };

// Which state of the edit the open file's own bytes prove: each piece of the range holds its old or
// its new bytes, and no byte outside the range that the finish would write or cut differs.
FileState ProvenState(const EditRecord& r, std::string& reason) {
    const uint64_t length = FileLength(inputFile);
    if (length != r.oldLength && length != r.newLength) {
        reason = "the file's length changed since";
        return FileState::Foreign;
    }
    if (!HeadMatches(r)) {
        reason = "the bytes before the range it changes were changed since";
        return FileState::Foreign;
    }
    // Between the old end and a range that starts past it, the edit leaves zero bytes.
    if (r.first > r.oldLength + 1 && length > r.oldLength && !AllZero(r.oldLength + 1, r.first - 1)) {
        reason = "the bytes it changes were changed since";
        return FileState::Foreign;
    }
    bool allOld = length == r.oldLength, allNew = length == r.newLength;
    const uint64_t upTo = std::min(length, RangeEnd(r));
    std::vector<uint64_t> found;
    if (upTo >= r.first && !SumPieces(inputFile, r.first, r, upTo, found)) {
        reason = "the file could not be read";
        return FileState::Foreign;
    }
    for (uint64_t i = 0; upTo >= r.first && i <= PieceIndex(r, upTo); i++) {
        const bool isOld = found[i] == r.oldSums[i];
        // A piece past the new end has no new bytes.
        const bool isNew = r.newLength >= r.first && i <= PieceIndex(r, r.newLength) && found[i] == r.newSums[i];
        if (!isOld && !isNew) {
            reason = "the bytes it changes were changed since";
            return FileState::Foreign;
        }
        allOld = allOld && isOld;
        allNew = allNew && isNew;
    }
    if (allNew) return FileState::After;
    if (allOld) return FileState::Before;
    return FileState::Between;
}

// The record's own after-image (or its source file's) still has the checksums the table gives.
bool SavedBytesGood(int record, const EditRecord& r, int& from, uint64_t& fromPos) {
    from = record;
    fromPos = r.dataAt + 1;
    if (!r.sourceName.empty()) {
        from = FreeFileNumber();
        if (from == 0 || FileOpen(from, programDir + r.sourceName, FileMode::ReadOnly) != 0) return false;
    }
    if (FileLength(from) < r.dataAt + r.dataLength) return false;
    std::vector<uint64_t> saved;
    const uint64_t last = LastWritten(r);
    if (!SumPieces(from, fromPos, r, last, saved)) return false;
    for (uint64_t i = 0; last >= r.first && i <= PieceIndex(r, last); i++)
        if (saved[i] != r.newSums[i]) return false;
    return true;
}

// Reads the record's piece table; false when it is cut short or does not match its checksum.
bool ReadPieceTable(int record, EditRecord& r) {
    const uint64_t bytes = r.pieces * 16;
    if (r.pieces > (uint64_t{1} << 40) || FileLength(record) < r.tableAt + bytes) return false;
    std::vector<uint8_t> table(static_cast<size_t>(bytes));
    size_t got = 0;
    return (bytes == 0 || (FileRead(record, r.tableAt + 1, table.data(), table.size(), &got) == 0 && got == bytes)) &&
           DecodePieceTable(table, r);
}

enum class Outcome { Removed, Kept };

// The bytes came from a file of their own (a backup) and the open file now holds them: it has served its purpose.
void ForgetSource(const EditRecord& r) {
    if (r.sourceName.empty()) return;
    if (FileDelete(programDir + r.sourceName) == 0)
        Note("The backup " + r.sourceName + " it restored was deleted: " + OpenFileName() + " holds its bytes.");
    if (r.sourceName == editState.backupName.Get()) {
        editState.backupName.Set("");
        editState.backupPending = kOff;
    }
}

// Deals with a sealed record of the open file, which `record` holds open and locked.
Outcome FinishEdit(int record, const std::string& name, EditRecord& r, bool startUp, bool& changed) {
    auto kept = [&](const std::string& what) {
        if (startUp || editRecordFiles.held != name)
            Note("An interrupted edit of " + OpenFileName() + " " + what + "; it is kept in " + name + ".");
        HoldWriting(name);
        return Outcome::Kept;
    };
    if (!ReadPieceTable(record, r)) return kept("was not applied: its saved bytes are damaged");
    std::string reason;
    switch (ProvenState(r, reason)) {
    case FileState::Foreign: return kept("was not applied: " + reason);
    case FileState::Before:
        Note("An interrupted edit of " + OpenFileName() + " had not changed the file; its record " + name +
             " was removed.");
        return Outcome::Removed;
    case FileState::After:
        Note("An edit of " + OpenFileName() + " had already finished; its record " + name + " was removed.");
        ForgetSource(r);  // a restore killed before it deleted its backup: the file holds its bytes
        return Outcome::Removed;
    case FileState::Between: break;
    }
    if (!editState.fileWritable) return kept("was not applied: the file is open for read only");
    int from = record;
    uint64_t fromPos = 0;
    const bool good = SavedBytesGood(record, r, from, fromPos);
    ApplyResult result = good ? ApplyEditRecord(r, from, fromPos) : ApplyResult::Unchanged;
    if (from != record && from != 0 && FileIsOpen(from)) FileClose(from);
    if (!good) return kept("was not applied: its saved bytes are damaged");
    if (result != ApplyResult::Done) {
        if (result == ApplyResult::Torn) changed = true;
        return kept("could not be finished: the file could not be written");
    }
    changed = true;
    Note("Finished an interrupted edit of " + OpenFileName() + ": " + std::to_string(r.dataLength) +
         " bytes written from position " + std::to_string(r.first) + ", the file now holds " +
         std::to_string(r.newLength) + " bytes.");
    ForgetSource(r);
    return Outcome::Removed;
}

// A record that never got its record name: its run stopped before it touched any file.
void RemoveUnnamedRecords(bool startUp) {
    for (const std::string& name : FileList(programDir, "k*.tmp")) {
        if (!IsEditRecordName(name, 'k') || name == editRecordFiles.spare.name) continue;
        const int record = FreeFileNumber();
        if (record == 0 || FileOpen(record, programDir + name, FileMode::ReadOnly) != 0) continue;
        if (FileLock(record) == 0) {
            // The spare of a killed run says its edit ended; any other never reached its record name.
            uint8_t header[kEditRecordHeaderBytes];
            size_t got = 0;
            EditRecord r;
            const bool spare = FileRead(record, 1, header, sizeof header, &got) == 0 &&
                               DecodeEditRecord(header, got, r) == RecordState::Free;
            FileDelete(programDir + name);
            if (startUp && spare) Note("Removed " + name + ", the record of an edit that had finished.");
            else if (startUp) Note("Removed " + name + ", an edit record that was never completed; no file had been changed by it.");
        }
        FileClose(record);
    }
}

}  // namespace

bool RecoverInterruptedEdits(bool startUp) {
    FileIdentity self;
    const bool selfKnown = FileIsOpen(inputFile) && FileIdentityOf(inputFile, self);
    RemoveUnnamedRecords(startUp);
    std::vector<std::string> names = FileList(programDir, "j*.tmp");
    std::sort(names.begin(), names.end());
    bool changed = false;
    bool heldFound = false;
    for (const std::string& name : names) {
        if (!IsEditRecordName(name) || name == editRecordFiles.spare.name) continue;
        const std::string path = programDir + name;
        int record = FreeFileNumber();
        if (record == 0 || FileOpen(record, path, FileMode::ReadOnly) != 0) continue;
        // A running copy of the program holds its record locked while it writes or applies it.
        if (FileLock(record) != 0) {
            FileClose(record);
            if (startUp) Note(name + " is in use by another running copy of the program; it is left to that copy.");
            continue;
        }
        uint8_t header[kEditRecordHeaderBytes];
        size_t got = 0;
        FileRead(record, 1, header, sizeof header, &got);
        EditRecord r;
        bool remove = false;
        switch (DecodeEditRecord(header, got, r)) {
        case RecordState::Filling:
            remove = true;
            if (startUp)
                Note("Removed " + name + ", an edit record that was never completed; no file had been changed by it.");
            break;
        case RecordState::Free:
            remove = true;
            if (startUp) Note("Removed " + name + ", the record of an edit that had finished.");
            break;
        case RecordState::Damaged:
            if (startUp) Note("The edit record " + name + " is damaged or cut short and was not applied; it is kept.");
            break;
        case RecordState::Sealed:
            if (selfKnown && SameIdentity(r.target, self)) {
                remove = FinishEdit(record, name, r, startUp, changed) == Outcome::Removed;
                heldFound = heldFound || !remove;
            } else if (startUp) {
                Note(name + " holds an interrupted edit of '" + r.targetPath + "'; it is kept until that file is opened.");
            }
            break;
        }
        // Deleted while still locked, so that no other start takes it up in between.
        if (remove) FileDelete(path);
        FileClose(record);
        if (remove) DirectorySync(programDir);
        if (remove && editRecordFiles.held == name) editRecordFiles.held.clear();
    }
    if (!heldFound) editRecordFiles.held.clear();
    return changed;
}

bool AnotherCopyEditsTheFile() {
    FileIdentity self;
    if (!FileIsOpen(inputFile) || !FileIdentityOf(inputFile, self)) return false;
    for (const std::string& name : FileList(programDir, "j*.tmp")) {
        if (!IsEditRecordName(name)) continue;
        const int record = FreeFileNumber();
        if (record == 0 || FileOpen(record, programDir + name, FileMode::ReadOnly) != 0) continue;
        // The lock only keeps other copies from taking the record: its header can still be read.
        bool busy = false;
        if (FileLock(record) != 0) {
            uint8_t header[kEditRecordHeaderBytes];
            size_t got = 0;
            EditRecord r;
            if (FileRead(record, 1, header, sizeof header, &got) == 0) {
                const RecordState state = DecodeEditRecord(header, got, r);
                busy = (state == RecordState::Filling || state == RecordState::Sealed) && SameIdentity(r.target, self);
            }
        }
        FileClose(record);
        if (busy) {
            Note(OpenFileName() + " is being changed by another running copy of the program (" + name +
                 "); this edit was not made.");
            return true;
        }
    }
    return false;
}

bool WritingHeldByRecord() { return !editRecordFiles.held.empty(); }

void ShowHeldRecordNotice() {
    editRecordFiles.noticeDue = false;
    ShowFileProblem("Writing is off: an edit of this file could not be finished; it is kept in " +
                    editRecordFiles.held + ".");
}

bool RecordNeedsFile(const std::string& name) {
    if (name.empty()) return false;
    for (const std::string& recordName : FileList(programDir, "j*.tmp")) {
        if (!IsEditRecordName(recordName)) continue;
        // A record that cannot be read now may still name the file: keeping a backup loses nothing.
        int record = FreeFileNumber();
        if (record == 0 || FileOpen(record, programDir + recordName, FileMode::ReadOnly) != 0) return true;
        uint8_t header[kEditRecordHeaderBytes];
        size_t got = 0;
        const bool read = FileRead(record, 1, header, sizeof header, &got) == 0;
        FileClose(record);
        if (!read) return true;
        EditRecord r;
        switch (DecodeEditRecord(header, got, r)) {
        case RecordState::Sealed:
            if (r.sourceName == name) return true;
            break;
        case RecordState::Filling:
        case RecordState::Free: break;
        case RecordState::Damaged: {
            // The name as a whole field: it ends in a zero byte of the header.
            const std::string bytes(reinterpret_cast<const char*>(header), got);
            for (size_t at = bytes.find(name); at != std::string::npos; at = bytes.find(name, at + 1))
                if (at + name.size() < bytes.size() && bytes[at + name.size()] == '\0') return true;
            break;
        }
        }
    }
    return false;
}
