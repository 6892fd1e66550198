// Insert and Replace: the copy buffer's bytes go into the file, moving the rest of it.
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "views/blocks/block_operations.h"

namespace {

// Puts the copy buffer in place of first..last and selects it; the cursor goes to `first`.
uint8_t SpliceCopyBuffer(uint64_t first, uint64_t last) {
    int buffer = OpenCopyBufferForReading();
    if (buffer == 0) return kBlockCopyFailed;
    uint64_t length = FileLength(buffer);
    uint8_t rc = SpliceOpenFile(first, last, buffer, length);
    FileClose(buffer);
    if (rc != kBlockDone) return rc;
    ApplyLengthRule();
    editState.cursorPos = first;
    editState.blockStart = first;
    editState.blockEnd = first + length - 1;
    return kBlockDone;
}

}  // namespace

uint8_t InsertBlock() {
    if (!CopyBufferAvailable()) return kBlockNoBuffer;
    if (!editState.writeEnabled) return kBlockWritingOff;
    return SpliceCopyBuffer(editState.cursorPos, editState.cursorPos - 1);
}

// One rewrite instead of a remove and an insert: half the copying, and no state in which the
// block is gone but the buffer is not yet in its place.
uint8_t ReplaceBlock() {
    if (!CopyBufferAvailable()) return kBlockNoBuffer;
    if (editState.blockStart == 0) return kBlockNone;
    if (!editState.writeEnabled) return kBlockWritingOff;
    return SpliceCopyBuffer(editState.blockStart, editState.blockEnd);
}
