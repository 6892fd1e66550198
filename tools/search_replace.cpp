// Change: the replacement bytes over the match, or in its place with the file's length changing.
#include <algorithm>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "tools/search_runner.h"
#include "views/block_operations.h"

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

// Room is made and filled before the match goes, so that no failed step loses a byte: at worst
// the replacement stands in front of the match, or a block operation's kept scratch file holds
// the bytes it was moving.
ReplaceResult AdjustFieldSize(const SearchRow& row, int64_t& rangeEnd) {
    const SavedPlace saved{editState.cursorPos, editState.blockStart, editState.blockEnd};
    const uint64_t at = saved.cursor;
    const uint64_t matchLength = row.findBytes.size();
    const uint64_t newLength = row.replaceBytes.size();
    ReplaceResult result;

    if (newLength > 0) {
        editState.blockStart = 1;
        editState.blockEnd = newLength;
        result.blockCode = CopyBlock();
        if (result.blockCode == kBlockDone) {
            editState.cursorPos = at;
            const uint64_t lengthBefore = FileLength(inputFile);
            result.blockCode = InsertBlock();
            if (result.blockCode != kBlockDone && FileLength(inputFile) != lengthBefore)
                result.problem = kStoppedHalfway;
        }
        if (result.blockCode != kBlockDone) {
            saved.Restore();
            return result;
        }
        if (FileWrite(inputFile, at, row.replaceBytes.data(), row.replaceBytes.size()) != 0) {
            result.problem = "Could not write to the file!";
            editState.blockStart = at;
            editState.blockEnd = at + newLength - 1;
            if (RemoveBlock() != kBlockDone)
                result.problem = kStoppedHalfway;
            saved.Restore();
            return result;
        }
    }
    if (matchLength > 0) {
        editState.blockStart = at + newLength;
        editState.blockEnd = at + newLength + matchLength - 1;
        result.blockCode = RemoveBlock();
        if (result.blockCode != kBlockDone) {
            if (newLength > 0) result.problem = kStoppedHalfway;
            saved.Restore();
            return result;
        }
    }
    // The block keeps its former positions; the range follows the bytes it held.
    saved.Restore();
    rangeEnd += static_cast<int64_t>(newLength) - static_cast<int64_t>(matchLength);
    return result;
}

}  // namespace

ReplaceResult ReplaceMatch(const SearchRow& row, uint8_t replaceMode, int64_t& rangeEnd) {
    if (replaceMode == 0) return Overwrite(row);
    return AdjustFieldSize(row, rangeEnd);
}
