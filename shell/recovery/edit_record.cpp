#include "shell/recovery/edit_record.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/little_endian.h"

namespace {

constexpr char kMagic[8] = {'K', 'A', 'V', 'E', 'L', 'R', 'E', 'C'};
constexpr uint16_t kVersion = 2;
constexpr size_t kSourceAt = 112;
constexpr size_t kPathAt = kSourceAt + kEditRecordSourceBytes;
constexpr size_t kHeaderCrcAt = kEditRecordHeaderBytes - 4;
static_assert(kPathAt + kEditRecordPathBytes <= kHeaderCrcAt);
// Positions and lengths far below the 64-bit limit, so that no sum of two of them wraps.
constexpr uint64_t kLengthLimit = 1ull << 62;

// The head ends before the changed range, and inside the file as it was.
uint64_t HeadEnd(const EditRecord& r) { return std::min(r.first - 1, r.oldLength); }

uint16_t StateCode(RecordState state) {
    switch (state) {
    case RecordState::Filling: return 1;
    case RecordState::Sealed: return 2;
    case RecordState::Free: return 3;
    default: return 0;
    }
}

bool UsableSourceName(const std::string& name) {
    return name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

void EncodeEditRecord(const EditRecord& r, uint8_t* out) {
    std::memset(out, 0, kEditRecordHeaderBytes);
    const std::string path = r.targetPath.substr(0, kEditRecordPathBytes);
    const std::string source = r.sourceName.substr(0, kEditRecordSourceBytes);
    std::memcpy(out, kMagic, 8);
    PutLE(out + 8, kVersion, 2);
    PutLE(out + 10, kEditRecordHeaderBytes, 2);
    PutLE(out + 12, StateCode(r.state), 2);
    PutLE(out + 14, path.size(), 2);
    PutLE(out + 16, source.size(), 2);
    PutLE(out + 20, r.target.device, 8);
    PutLE(out + 28, r.target.node, 8);
    PutLE(out + 36, r.oldLength, 8);
    PutLE(out + 44, r.newLength, 8);
    PutLE(out + 52, r.first, 8);
    PutLE(out + 60, r.dataLength, 8);
    PutLE(out + 68, r.dataAt, 8);
    PutLE(out + 76, r.headLength, 4);
    PutLE(out + 80, r.headSum, 8);
    PutLE(out + 88, r.tableAt, 8);
    PutLE(out + 96, r.pieces, 8);
    PutLE(out + 104, r.tableSum, 8);
    std::memcpy(out + kSourceAt, source.data(), source.size());
    std::memcpy(out + kPathAt, path.data(), path.size());
    PutLE(out + kHeaderCrcAt, Crc32(0, out, kHeaderCrcAt), 4);
}

RecordState DecodeEditRecord(const uint8_t* in, size_t size, EditRecord& r) {
    // The first header is written and synced before anything else: a record without one was cut or changed.
    if (size < kEditRecordHeaderBytes) return RecordState::Damaged;
    if (std::memcmp(in, kMagic, 8) != 0 || GetLE(in + 8, 2) != kVersion || GetLE(in + 10, 2) != kEditRecordHeaderBytes)
        return RecordState::Damaged;
    if (GetLE(in + kHeaderCrcAt, 4) != Crc32(0, in, kHeaderCrcAt)) return RecordState::Damaged;
    const uint64_t state = GetLE(in + 12, 2);
    const size_t pathBytes = static_cast<size_t>(GetLE(in + 14, 2));
    const size_t sourceBytes = static_cast<size_t>(GetLE(in + 16, 2));
    if (state < 1 || state > 3 || pathBytes > kEditRecordPathBytes || sourceBytes > kEditRecordSourceBytes ||
        GetLE(in + 18, 2) != 0)
        return RecordState::Damaged;
    for (size_t i = kSourceAt + sourceBytes; i < kPathAt; i++)
        if (in[i] != 0) return RecordState::Damaged;
    for (size_t i = kPathAt + pathBytes; i < kHeaderCrcAt; i++)
        if (in[i] != 0) return RecordState::Damaged;

    EditRecord d;
    d.state = state == 1 ? RecordState::Filling : state == 2 ? RecordState::Sealed : RecordState::Free;
    d.target.device = GetLE(in + 20, 8);
    d.target.node = GetLE(in + 28, 8);
    d.oldLength = GetLE(in + 36, 8);
    d.newLength = GetLE(in + 44, 8);
    d.first = GetLE(in + 52, 8);
    d.dataLength = GetLE(in + 60, 8);
    d.dataAt = GetLE(in + 68, 8);
    d.headLength = static_cast<uint32_t>(GetLE(in + 76, 4));
    d.headSum = GetLE(in + 80, 8);
    d.tableAt = GetLE(in + 88, 8);
    d.pieces = GetLE(in + 96, 8);
    d.tableSum = GetLE(in + 104, 8);
    d.sourceName.assign(reinterpret_cast<const char*>(in + kSourceAt), sourceBytes);
    d.targetPath.assign(reinterpret_cast<const char*>(in + kPathAt), pathBytes);
    if (d.oldLength >= kLengthLimit || d.newLength >= kLengthLimit || d.dataLength >= kLengthLimit ||
        d.dataAt >= kLengthLimit || d.tableAt >= kLengthLimit)
        return RecordState::Damaged;
    // The after-image lies inside the new length and starts at a real position.
    if (d.first == 0 || d.first - 1 > d.newLength || d.dataLength > d.newLength - (d.first - 1))
        return RecordState::Damaged;
    // It reaches the new end, unless the length stays and the rest of the file is not moved.
    const uint64_t last = LastWritten(d);
    if (last != d.newLength && !(d.oldLength == d.newLength && last < d.newLength)) return RecordState::Damaged;
    if (d.headLength > kEditRecordHeadBytes || d.headLength > HeadEnd(d)) return RecordState::Damaged;
    if (d.pieces != PieceCount(d)) return RecordState::Damaged;
    if (!d.sourceName.empty() && !UsableSourceName(d.sourceName)) return RecordState::Damaged;
    r = d;
    return d.state;
}

std::vector<uint8_t> EncodePieceTable(const EditRecord& r) {
    std::vector<uint8_t> table(static_cast<size_t>(r.pieces) * 16);
    for (size_t i = 0; i < r.pieces; i++) {
        PutLE(table.data() + 16 * i, r.oldSums[i], 8);
        PutLE(table.data() + 16 * i + 8, r.newSums[i], 8);
    }
    return table;
}

bool DecodePieceTable(const std::vector<uint8_t>& table, EditRecord& r) {
    DataChecksum sum;
    sum.Add(table.data(), table.size());
    if (table.size() != r.pieces * 16 || sum.Value() != r.tableSum) return false;
    r.oldSums.resize(static_cast<size_t>(r.pieces));
    r.newSums.resize(static_cast<size_t>(r.pieces));
    for (size_t i = 0; i < r.pieces; i++) {
        r.oldSums[i] = GetLE(table.data() + 16 * i, 8);
        r.newSums[i] = GetLE(table.data() + 16 * i + 8, 8);
    }
    return true;
}

bool HeadMatches(const EditRecord& r) {
    uint64_t sum = 0;
    return FileRangeSum(inputFile, HeadEnd(r) - r.headLength + 1, r.headLength, sum) && sum == r.headSum;
}

bool IsEditRecordName(const std::string& name, char prefix) {
    if (name.size() < 6 || name[0] != prefix || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    for (size_t i = 1; i + 4 < name.size(); i++)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'F'))) return false;
    return true;
}

EditRecordFiles editRecordFiles;

namespace {

constexpr uint32_t kRecordNameTries = 256;

std::string RecordName(uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "j%X.tmp", n);
    return name;
}

// The name in the program directory still reaches the file this run holds open as the record.
bool StillNamed(const OpenEditRecord& open) {
    FileIdentity held, named;
    const int probe = FreeFileNumber();
    if (probe == 0 || !FileIdentityOf(open.number, held)) return false;
    if (FileOpen(probe, programDir + open.name, FileMode::ReadOnly) != 0) return false;
    // Both names are in the program directory, so one volume: some file layers (Wine) give no volume
    // number for a handle made by an exclusive create.
    const bool same = FileIdentityOf(probe, named) && named.node == held.node &&
                      (named.device == held.device || named.device == 0 || held.device == 0);
    FileClose(probe);
    return same;
}

// A new record file, locked under a name that no other copy takes for a record, then given its record
// name: no other copy ever sees it unlocked as a leftover.
OpenEditRecord CreateLockedRecord() {
    OpenEditRecord open;
    const int number = FreeFileNumber();
    if (number == 0) return open;
    const std::string made = CreateFreeTempFile(number, 'k');
    if (made.empty()) return open;
    // Another copy's start took the fresh file for a leftover and holds it: it is that copy's to delete.
    if (FileLock(number) != 0) {
        FileClose(number);
        return open;
    }
    open.number = number;
    open.name = made;
    return open;
}

bool GiveRecordName(OpenEditRecord& open) {
    const uint32_t start = static_cast<uint32_t>(std::strtoul(open.name.c_str() + 1, nullptr, 16));
    for (uint32_t i = 0; i < kRecordNameTries; i++) {
        const std::string name = RecordName(start + i);
        if (FileExists(programDir + name)) continue;
        if (FileRenameNew(programDir + open.name, programDir + name) == 0) {
            open.name = name;
            return true;
        }
        if (!FileExists(programDir + name)) return false;  // refused for another reason than a clash
    }
    return false;
}

OpenEditRecord TakeSpare() {
    OpenEditRecord spare = editRecordFiles.spare;
    editRecordFiles.spare = OpenEditRecord{};
    if (spare.number == 0) return spare;
    if (FileIsOpen(spare.number) && StillNamed(spare)) return spare;
    if (FileIsOpen(spare.number)) FileClose(spare.number);
    return OpenEditRecord{};
}

int WriteHeader(const OpenEditRecord& open, const EditRecord& r) {
    uint8_t header[kEditRecordHeaderBytes];
    EncodeEditRecord(r, header);
    if (FileWrite(open.number, 1, header, sizeof header) != 0) return 1;
    return FileSyncData(open.number) == 0 ? 0 : 1;
}

// The checksums of a record whose after-image is a file of its own: the open file's bytes and the source's.
bool SumBothImages(EditRecord& r) {
    PieceSums olds(r, r.oldSums, r.first), news(r, r.newSums, r.first);
    const uint64_t end = RangeEnd(r);
    const uint64_t oldEnd = std::min(end, r.oldLength);
    if (r.first <= oldEnd && !AddFileBytes(inputFile, r.first, oldEnd - r.first + 1, olds)) return false;
    olds.AddZeros(end + 1 - olds.Position());
    const int source = FreeFileNumber();
    if (source == 0 || FileOpen(source, programDir + r.sourceName, FileMode::ReadOnly) != 0) return false;
    const bool read = FileLength(source) == r.dataAt + r.dataLength && AddFileBytes(source, r.dataAt + 1, r.dataLength, news);
    FileClose(source);
    return read;
}

}  // namespace

OpenEditRecord BeginEditRecord(EditRecord& r) {
    // Every length-changing edit starts here: none while a kept record of the file waits to be finished.
    if (!editRecordFiles.held.empty() || !FileIdentityOf(inputFile, r.target)) return OpenEditRecord{};
    r.targetPath = inputPath;
    r.state = RecordState::Filling;
    // The after-image lies in the record at the same place within a piece as in the file, so that the
    // copy's steps start on piece boundaries in both.
    r.dataAt = r.sourceName.empty() ? kEditRecordPiece + (r.first - 1) % kEditRecordPiece : 0;
    r.pieces = PieceCount(r);
    r.oldSums.assign(static_cast<size_t>(r.pieces), 0);
    r.newSums.assign(static_cast<size_t>(r.pieces), 0);
    r.tableAt = r.tableSum = 0;
    r.headLength = static_cast<uint32_t>(std::min<uint64_t>(kEditRecordHeadBytes, HeadEnd(r)));
    if (!FileRangeSum(inputFile, HeadEnd(r) - r.headLength + 1, r.headLength, r.headSum)) return OpenEditRecord{};

    OpenEditRecord open = TakeSpare();
    if (open.number == 0) open = CreateLockedRecord();
    if (open.number == 0) return open;
    if (WriteHeader(open, r) != 0 || !GiveRecordName(open)) {
        DiscardEditRecord(open);
        return open;
    }
    return open;
}

int SealEditRecord(OpenEditRecord& open, EditRecord& r) {
    if (!r.sourceName.empty() && !SumBothImages(r)) return 1;
    if (r.oldSums.size() != r.pieces || r.newSums.size() != r.pieces) return 1;
    const std::vector<uint8_t> table = EncodePieceTable(r);
    DataChecksum tableSum;
    tableSum.Add(table.data(), table.size());
    r.state = RecordState::Sealed;
    r.tableAt = r.sourceName.empty() ? (r.dataAt + r.dataLength + 7) / 8 * 8 : kEditRecordHeaderBytes;
    r.tableSum = tableSum.Value();
    if (!table.empty() && FileWrite(open.number, r.tableAt + 1, table.data(), table.size()) != 0) return 1;
    if (WriteHeader(open, r) != 0) return 1;
    // Deleted or replaced by another copy meanwhile: a crash now would leave nothing to finish the edit.
    if (!StillNamed(open)) return 1;
    DirectorySync(programDir);  // where the file system has no such call, the record is still whole
    return 0;
}

void DiscardEditRecord(OpenEditRecord& open) {
    if (open.number == 0) return;
    FileDelete(programDir + open.name);  // before the lock goes with the close
    FileClose(open.number);
    DirectorySync(programDir);
    open = OpenEditRecord{};
}

void FinishEditRecord(OpenEditRecord& open, EditRecord& r) {
    if (open.number == 0) return;
    r.state = RecordState::Free;
    // Back under a name that is never taken for a record: a start after a crash deletes it unread.
    const std::string spareName = "k" + open.name.substr(1);
    if (WriteHeader(open, r) != 0 || FileRenameNew(programDir + open.name, programDir + spareName) != 0) {
        DiscardEditRecord(open);
        return;
    }
    open.name = spareName;
    ReleaseSpareRecord();
    editRecordFiles.spare = open;
    open = OpenEditRecord{};
}

void KeepEditRecord(OpenEditRecord& open) {
    if (open.number == 0) return;
    const std::string name = open.name;
    FileClose(open.number);
    open = OpenEditRecord{};
    HoldWriting(name);
}

void HoldWriting(const std::string& name) {
    if (editRecordFiles.held != name) editRecordFiles.noticeDue = true;
    editRecordFiles.held = name;
    editState.writeEnabled = kOff;
    if (editState.growAllowed) {
        editState.growAllowed = kOff;
        editState.editableEnd = EditableEndFor(editState);
    }
}

void ReleaseSpareRecord() {
    if (editRecordFiles.spare.number == 0) return;
    if (FileIsOpen(editRecordFiles.spare.number)) DiscardEditRecord(editRecordFiles.spare);
    editRecordFiles.spare = OpenEditRecord{};
}

ApplyResult ApplyEditRecord(const EditRecord& r, int from, uint64_t fromPos) {
    const uint64_t length = FileLength(inputFile);
    const uint64_t lastWritten = LastWritten(r);  // first - 1 when nothing is written
    auto copy = [&](uint64_t a, uint64_t b) {
        return CopyFileRange(static_cast<int16_t>(from), fromPos + (a - r.first), fromPos + (b - r.first), inputFile, a,
                             kSyncNext);
    };
    // The copy's steps start at whole multiples of its step in the file, so every write starts on a piece boundary.
    auto write = [&](uint64_t a, uint64_t b) {
        const uint64_t aligned = ((a - 1) / kFileCopyStep + 1) * kFileCopyStep + 1;
        if ((a - 1) % kFileCopyStep != 0 && aligned <= b) {
            if (copy(a, aligned - 1) != 0) return 1;
            a = aligned;
        }
        return copy(a, b) != 0 ? 1 : 0;
    };
    auto lengthBack = [&] { return FileSetLength(inputFile, length) == 0 && FileLength(inputFile) == length; };
    if (r.newLength > length) {
        // One call: a kill leaves the old or the new length, never one between.
        if (FileSetLength(inputFile, r.newLength) != 0 || FileLength(inputFile) != r.newLength)
            return lengthBack() ? ApplyResult::Unchanged : ApplyResult::Torn;
        // Past the old end first: a full disk shows there, before any byte the file held has changed.
        const uint64_t growFrom = std::max(length + 1, r.first);
        if (growFrom <= lastWritten && write(growFrom, lastWritten) != 0)
            return lengthBack() ? ApplyResult::Unchanged : ApplyResult::Torn;
    }
    const uint64_t inPlaceEnd = std::min(length, lastWritten);
    if (r.first <= inPlaceEnd && write(r.first, inPlaceEnd) != 0) return ApplyResult::Torn;
    if (FileLength(inputFile) != r.newLength && FileSetLength(inputFile, r.newLength) != 0) return ApplyResult::Torn;
    if (FileLength(inputFile) != r.newLength || FileSyncData(inputFile) != 0) return ApplyResult::Torn;
    return ApplyResult::Done;
}
