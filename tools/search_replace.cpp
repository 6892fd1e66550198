// Change: the replacement bytes over the match, or in its place with the file's length changing.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "tools/search_runner.h"
#include "views/blocks/block_operations.h"

namespace {

// Some bytes moved, not all: the block operation kept what the rest needs in a scratch file.
const char* const kStoppedHalfway = "Replacing stopped halfway: check the file at the cursor.";

struct SavedPlace {
    uint64_t cursor, blockStart, blockEnd;

    void Restore() const {
        editState.cursorPos = cursor;
        editState.blockStart = blockStart;
        editState.blockEnd = blockEnd;
        ApplyLengthRule();
    }
};

ReplaceResult Overwrite(const SearchRow& row) {
    const uint64_t at = editState.cursorPos;
    const std::string& bytes = row.replaceBytes;
    const uint64_t oldLength = FileLength(inputFile);
    std::vector<char> before(bytes.size());
    size_t got = 0;
    FileRead(inputFile, at, before.data(), before.size(), &got);
    ReplaceResult result;
    if (!bytes.empty() && FileWrite(inputFile, at, bytes.data(), bytes.size()) != 0) {
        // Whatever part of the write reached the file goes back to what it was.
        if (got > 0) FileWrite(inputFile, at, before.data(), std::min(got, before.size()));
        if (FileLength(inputFile) != oldLength) FileSetLength(inputFile, oldLength);
        result.problem = "Could not write to the file!";
    }
    // A replacement past the end lengthens the file: the editable end follows it too.
    ApplyLengthRule();
    return result;
}

// What the copy buffer holds after a Change: the first `count` bytes of the file as it is with
// the match taken out, zeros past its end. Read before the file changes.
bool BytesWithoutMatch(uint64_t at, uint64_t matchLength, uint64_t count, std::string& out) {
    out.assign(count, '\0');
    const uint64_t head = std::min(count, at - 1);
    size_t got = 0;
    if (head > 0 && FileRead(inputFile, 1, out.data(), head, &got) != 0) return false;
    const uint64_t length = FileLength(inputFile);
    const uint64_t from = at + matchLength;
    if (count > head && from <= length) {
        const uint64_t n = std::min(count - head, length - from + 1);
        if (FileRead(inputFile, from, out.data() + head, n, &got) != 0) return false;
    }
    return true;
}

uint8_t WriteCopyBuffer(int number, const std::string& bytes) {
    if (FileSetLength(number, 0) != 0) return kBlockCopyFailed;
    if (!bytes.empty() && FileWrite(number, 1, bytes.data(), bytes.size()) != 0) return kBlockCopyFailed;
    return kBlockDone;
}

// The match gives way to the replacement in one edit of the file, with one record and one move of
// the bytes after it. Seen from outside it is the same as taking the match out as a block, copying
// the file's first bytes, inserting them at the cursor and writing the replacement over them: the
// copy buffer ends up with those first bytes, the cursor on the replacement, the block where it was.
// The replacement reaches the edit through the copy buffer, which is rewritten once the edit holds.
ReplaceResult AdjustFieldSize(const SearchRow& row, int64_t& rangeEnd) {
    const SavedPlace saved{editState.cursorPos, editState.blockStart, editState.blockEnd};
    const uint64_t at = saved.cursor;
    const uint64_t matchLength = row.findBytes.size();
    const uint64_t newLength = row.replaceBytes.size();
    ReplaceResult result;
    if (!editState.writeEnabled) {
        result.blockCode = kBlockWritingOff;
        return result;
    }
    std::string copied;
    if (!BytesWithoutMatch(at, matchLength, newLength, copied)) {
        result.problem = "Could not read the file!";
        return result;
    }
    const int buffer = FreeFileNumber();
    if (buffer == 0 || OpenCopyBufferForWriting(buffer) != 0) {
        result.blockCode = kBlockCopyFailed;
        return result;
    }
    result.blockCode = WriteCopyBuffer(buffer, row.replaceBytes);
    if (result.blockCode == kBlockDone) {
        const uint64_t lengthBefore = FileLength(inputFile);
        result.blockCode = SpliceOpenFile(at, at + matchLength - 1, buffer, newLength);
        if (result.blockCode != kBlockDone) {
            // The edit's record holds what the rest of it needs; the next start finishes it.
            if (FileLength(inputFile) != lengthBefore) result.problem = kStoppedHalfway;
            FileClose(buffer);
            saved.Restore();
            return result;
        }
        rangeEnd += static_cast<int64_t>(newLength) - static_cast<int64_t>(matchLength);
        result.blockCode = WriteCopyBuffer(buffer, copied);
    }
    if (FileClose(buffer) != 0 && result.blockCode == kBlockDone) result.blockCode = kBlockCopyFailed;
    // The block keeps its former positions; the range follows the bytes it held.
    saved.Restore();
    return result;
}

}  // namespace

ReplaceResult ReplaceMatch(const SearchRow& row, uint8_t replaceMode, int64_t& rangeEnd) {
    if (replaceMode == 0) return Overwrite(row);
    return AdjustFieldSize(row, rangeEnd);
}
