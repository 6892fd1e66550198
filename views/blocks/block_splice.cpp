// Length-changing rewrites of the open file, in place through its handle: the file is never
// deleted or re-created. Before the first byte of the file changes, an edit record holds the
// bytes the changed range ends up with, so that a failure or a crash part way never loses a byte.
#include <algorithm>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/recovery/edit_record.h"
#include "shell/recovery/edit_recovery.h"
#include "views/blocks/block_operations.h"

namespace {

// An edit that stopped part way leaves its record; the next edit finishes it first, so that records
// of one file never stack up. False while a record of the file cannot be finished, or another
// running copy is changing the file: nothing more is written to it then.
bool FinishEarlierEdits() {
    if (RecoverInterruptedEdits(false)) ApplyLengthRule();
    return editRecordFiles.held.empty() && !AnotherCopyEditsTheFile();
}

}  // namespace

void ApplyLengthRule() {
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
}

uint8_t SpliceOpenFile(uint64_t first, uint64_t last, int source, uint64_t count) {
    if (!FinishEarlierEdits()) return kBlockCopyFailed;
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

    OpenEditRecord record = BeginEditRecord(r);
    if (record.number == 0) return kBlockCopyFailed;
    const uint64_t dataAt = r.dataAt + 1;
    // The range's checksums are gathered while its bytes are read for the record: the bytes it loses
    // are only summed, the new ones as they are copied, and the moved tail counts for both.
    PieceSums olds(r, r.oldSums, first), news(r, r.newSums, first);
    PieceSumsWatcher toNew, toBoth;
    toNew.a = toBoth.a = &news;
    toBoth.b = &olds;
    const uint64_t lostEnd = std::min(last, oldLength);
    bool filled = (first > lostEnd || AddFileBytes(inputFile, first, lostEnd - first + 1, olds)) &&
                  (count == 0 || FileCopy(source, 1, record.number, dataAt, count, kSyncNext, &toNew) == 0) &&
                  (!tailMoves || FileCopy(inputFile, last + 1, record.number, dataAt + count, tailLength, kSyncNext,
                                          &toBoth) == 0);
    if (filled) olds.AddZeros(RangeEnd(r) + 1 - olds.Position());  // past the old end
    if (!filled || SealEditRecord(record, r) != 0) {
        DiscardEditRecord(record);  // the file was not touched: the record holds nothing needed
        return kBlockCopyFailed;
    }
    ApplyResult result = ApplyEditRecord(r, record.number, dataAt);
    if (result == ApplyResult::Torn) {
        KeepEditRecord(record);
        return kBlockCopyFailed;
    }
    if (result == ApplyResult::Unchanged) {
        DiscardEditRecord(record);
        return kBlockCopyFailed;
    }
    FinishEditRecord(record, r);
    return kBlockDone;
}

uint8_t GrowOpenFile(uint64_t size) {
    if (!FinishEarlierEdits()) return kBlockCopyFailed;
    const uint64_t oldLength = FileLength(inputFile);
    if (size <= oldLength) return kBlockDone;
    // The new length in one call: a kill leaves the old file or the grown one, so no record is needed.
    auto lengthBack = [&] { FileSetLength(inputFile, oldLength); };
    if (FileSetLength(inputFile, size) != 0 || FileLength(inputFile) != size) {
        lengthBack();
        return kBlockCopyFailed;
    }
    // Zero bytes written over the new part: a full disk shows here instead of on a later write.
    const std::vector<uint8_t> zeros(kCopyChunk, 0);
    for (uint64_t length = oldLength; length < size;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(kCopyChunk, size - length));
        if (FileWrite(inputFile, length + 1, zeros.data(), n) != 0) {
            lengthBack();  // a failed growth gives the file its old length back
            return kBlockCopyFailed;
        }
        length += n;
    }
    return FileSyncData(inputFile) == 0 ? kBlockDone : kBlockCopyFailed;
}
