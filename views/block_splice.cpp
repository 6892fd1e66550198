// Length-changing rewrites of the open file, in place through its handle: the file is never
// deleted or re-created. Before the first byte of the file changes, an edit record holds the
// bytes the changed range ends up with, so that a failure or a crash part way never loses a byte.
#include <algorithm>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_record.h"
#include "shell/edit_recovery.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "views/block_operations.h"

namespace {

// A new record for the open file, still to be filled and sealed; number 0 when none could be made.
OpenEditRecord StartRecord(EditRecord& r) {
    OpenEditRecord open = CreateEditRecord();
    if (open.number != 0 && !FileIdentityOf(inputFile, r.target)) DiscardEditRecord(open);
    r.targetPath = inputPath;
    return open;
}

// An edit that stopped part way leaves its record; the next edit finishes it first, so that
// records of one file never stack up.
void FinishEarlierEdits() {
    if (RecoverInterruptedEdits(false)) ApplyLengthRule();
}

}  // namespace

void ApplyLengthRule() {
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
}

uint8_t SpliceOpenFile(uint64_t first, uint64_t last, int source, uint64_t count) {
    FinishEarlierEdits();
    const uint64_t oldLength = FileLength(inputFile);
    if (last + 1 < first) last = first - 1;
    if (count == 0 && (last < first || first > oldLength)) return kBlockDone;  // nothing to remove

    const uint64_t tailLength = last < oldLength ? oldLength - last : 0;
    const bool tailMoves = tailLength > 0 && first + count != last + 1;
    EditRecord r;
    r.oldLength = oldLength;
    r.first = first;
    // A range past the end only lengthens the file by the new bytes.
    r.newLength = first > oldLength ? first - 1 + count : first - 1 + count + tailLength;
    r.dataLength = count + (tailMoves ? tailLength : 0);
    if (r.dataLength == 0) {
        // Only the end is cut off: one call, which happens whole or not at all.
        return FileSetLength(inputFile, r.newLength) == 0 && FileLength(inputFile) == r.newLength ? kBlockDone
                                                                                                   : kBlockCopyFailed;
    }

    OpenEditRecord record = StartRecord(r);
    if (record.number == 0) return kBlockCopyFailed;
    const uint64_t dataAt = kEditRecordHeaderBytes + 1;
    const int16_t to = static_cast<int16_t>(record.number);
    bool filled = (count == 0 || CopyFileRange(static_cast<int16_t>(source), 1, count, to, dataAt, kSyncNext) == 0) &&
                  (!tailMoves || CopyFileRange(inputFile, last + 1, oldLength, to, dataAt + count, kSyncNext) == 0);
    if (!filled || SealEditRecord(record, r) != 0) {
        DiscardEditRecord(record);  // the file was not touched: the record holds nothing needed
        return kBlockCopyFailed;
    }
    ApplyResult result = ApplyEditRecord(r, record.number, dataAt);
    if (result == ApplyResult::Torn) {
        KeepEditRecord(record);
        return kBlockCopyFailed;
    }
    DiscardEditRecord(record);
    return result == ApplyResult::Done ? kBlockDone : kBlockCopyFailed;
}

uint8_t GrowOpenFile(uint64_t size) {
    FinishEarlierEdits();
    const uint64_t oldLength = FileLength(inputFile);
    if (size <= oldLength) return kBlockDone;
    EditRecord r;
    r.oldLength = oldLength;
    r.newLength = size;
    r.first = oldLength + 1;
    OpenEditRecord record = StartRecord(r);
    if (record.number == 0 || SealEditRecord(record, r) != 0) {
        DiscardEditRecord(record);
        return kBlockCopyFailed;
    }
    // Zero bytes written, not a bare length: a full disk shows here instead of on a later write.
    const std::vector<uint8_t> zeros(kCopyChunk, 0);
    for (uint64_t length = oldLength; length < size;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, size - length));
        if (FileWrite(inputFile, length + 1, zeros.data(), n) != 0) {
            // A failed growth gives the file its old length back.
            const bool lengthBack = FileSetLength(inputFile, oldLength) == 0 && FileLength(inputFile) == oldLength;
            if (lengthBack) DiscardEditRecord(record);
            else KeepEditRecord(record);
            return kBlockCopyFailed;
        }
        length += n;
    }
    if (FileSyncData(inputFile) != 0) {
        KeepEditRecord(record);
        return kBlockCopyFailed;
    }
    DiscardEditRecord(record);
    return kBlockDone;
}
