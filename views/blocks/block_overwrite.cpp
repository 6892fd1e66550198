// Paste and Wipe/fill: bytes written over the file from a position on, lengthening it where they reach past its end.
#include <algorithm>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "views/blocks/block_operations.h"

namespace {

uint8_t WriteRun(uint64_t first, uint64_t last, const std::vector<uint8_t>& run) {
    for (uint64_t pos = first; pos <= last;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(last - pos + 1, run.size()));
        if (FileWrite(inputFile, pos, run.data(), n) != 0) return kBlockCopyFailed;
        pos += n;
    }
    return kBlockDone;
}

}  // namespace

uint8_t PasteBlock() {
    if (!CopyBufferAvailable()) return kBlockNoBuffer;
    if (!editState.writeEnabled) return kBlockWritingOff;
    int buffer = OpenCopyBufferForReading();
    if (buffer == 0) return kBlockCopyFailed;
    const uint64_t length = FileLength(buffer);
    const uint64_t at = editState.cursorPos;
    uint8_t rc = SpliceOpenFile(at, at + length - 1, buffer, length);
    FileClose(buffer);
    if (rc != kBlockDone) return rc;
    editState.blockStart = at;
    editState.blockEnd = at + length - 1;
    ApplyLengthRule();
    return kBlockDone;
}

uint8_t FillBlock() {
    if (editState.blockStart == 0) return kBlockNone;
    if (!editState.writeEnabled) return kBlockWritingOff;
    const uint64_t first = editState.blockStart;
    const uint64_t last = editState.blockEnd;
    uint8_t value = 0;
    FileRead(inputFile, editState.cursorPos, &value, 1, nullptr);  // 0 past the end of the file
    if (last >= first) {
        const std::vector<uint8_t> run(kCopyChunk, value);
        const uint64_t oldLength = FileLength(inputFile);
        // The part past the end first, so that a full disk is found before the file's bytes change.
        if (last > oldLength && WriteRun(std::max(first, oldLength + 1), last, run) != kBlockDone) {
            FileSetLength(inputFile, oldLength);
            return kBlockCopyFailed;
        }
        if (first <= oldLength && WriteRun(first, std::min(last, oldLength), run) != kBlockDone) return kBlockCopyFailed;
    }
    ApplyLengthRule();
    return kBlockDone;
}
