// Length-changing rewrites of the open file, in place through its handle: the file is never
// deleted or re-created, and the bytes that move are kept in a scratch file until the rewrite holds.
#include <algorithm>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "views/block_operations.h"

namespace {

struct Splice {
    uint64_t first;        // where the new bytes go
    int source;            // file holding them from position 1, 0 for none
    uint64_t count;        // how many
    uint64_t tailLength;   // bytes after the replaced range that follow the new bytes
    int scratch;           // file holding that tail from position 1, 0 when it does not move

    uint64_t TailAt() const { return first + count; }
    bool SyncsFile() const { return scratch != 0; }  // a rewrite that moves bytes ends with a sync

    // Writes the final contents of positions a..b (inclusive) from the source and the scratch file.
    uint8_t WriteRange(uint64_t a, uint64_t b) const {
        if (count > 0) {
            uint64_t lo = std::max(a, first), hi = std::min(b, first + count - 1);
            if (lo <= hi) {
                uint8_t rc = CopyFileRange(static_cast<int16_t>(source), lo - first + 1, hi - first + 1, inputFile, lo,
                                           SyncsFile());
                if (rc != 0) return rc;
            }
        }
        if (scratch != 0 && tailLength > 0) {
            uint64_t lo = std::max(a, TailAt()), hi = std::min(b, TailAt() + tailLength - 1);
            if (lo <= hi)
                return CopyFileRange(static_cast<int16_t>(scratch), lo - TailAt() + 1, hi - TailAt() + 1, inputFile, lo,
                                     SyncsFile());
        }
        return 0;
    }
};

}  // namespace

void ApplyLengthRule() {
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
}

uint8_t SpliceOpenFile(uint64_t first, uint64_t last, int source, uint64_t count) {
    const uint64_t oldLength = FileLength(inputFile);
    if (last + 1 < first) last = first - 1;
    if (count == 0 && (last < first || first > oldLength)) return kBlockDone;  // nothing to remove

    Splice s{first, source, count, last < oldLength ? oldLength - last : 0, 0};
    uint64_t newLength;
    if (first > oldLength) newLength = first - 1 + count;  // a range past the end only lengthens by new bytes
    else newLength = first - 1 + count + s.tailLength;

    std::string scratchName;
    if (s.tailLength > 0 && s.TailAt() != last + 1) {
        s.scratch = FreeFileNumber();
        if (s.scratch == 0) return kBlockCopyFailed;
        scratchName = CreateFreeTempFile(s.scratch);
        if (scratchName.empty()) return kBlockCopyFailed;
        // The tail must be safe on disk before the first byte of the file is overwritten.
        if (CopyFileRange(inputFile, last + 1, oldLength, static_cast<int16_t>(s.scratch), 1, kSyncNext) != 0 ||
            FileSyncData(s.scratch) != 0) {
            FileClose(s.scratch);
            return kBlockCopyFailed;
        }
    }
    auto fail = [&s]() {
        if (s.scratch != 0) FileClose(s.scratch);  // kept: it holds every byte the rewrite still needs
        return kBlockCopyFailed;
    };

    // New bytes past the old end first: a full disk shows here, before anything in the file changed.
    if (newLength > oldLength && s.WriteRange(std::max(oldLength + 1, first), newLength) != 0) {
        FileSetLength(inputFile, oldLength);
        return fail();
    }
    uint64_t inPlaceEnd = std::min(oldLength, newLength);
    if (first <= inPlaceEnd && s.WriteRange(first, inPlaceEnd) != 0) return fail();
    if (newLength < oldLength && FileSetLength(inputFile, newLength) != 0) return fail();
    if (FileLength(inputFile) != newLength) return fail();
    if (s.scratch != 0) {
        if (FileSyncData(inputFile) != 0) return fail();
        FileClose(s.scratch);
        FileDelete(programDir + scratchName);
    }
    return kBlockDone;
}
