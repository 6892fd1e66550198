// Finds other places in the file that hold the block's bytes: a leading piece of the block is
// searched chunk by chunk, and each place found is confirmed by comparing the whole block.
#include "tools/block_finder.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/fixed_text.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/work_slice.h"
#include "tools/byte_search.h"
#include "tools/search_runner.h"
#include "views/view_registry.h"

namespace {

constexpr int64_t kChunk = 16384;
// Reads grow from kChunk to this: a match near the start costs a small read, a long search few calls.
constexpr int64_t kLargestRead = int64_t{1} << 20;

// The file's bytes first..first+count-1 that it holds (fewer at its end).
std::string_view ReadRange(std::vector<char>& buffer, int64_t first, int64_t count) {
    buffer.resize(static_cast<size_t>(std::max<int64_t>(count, 0)));
    if (buffer.empty() || first < 1) return {};
    size_t got = 0;
    FileRead(inputFile, static_cast<uint64_t>(first), buffer.data(), buffer.size(), &got);
    return std::string_view(buffer.data(), std::min(got, buffer.size()));
}

}  // namespace

int64_t FindInFile(const std::string& pattern, int64_t from, int64_t to, uint8_t caseSensitive) {
    const int64_t length = static_cast<int64_t>(pattern.size());
    if (length == 0 || length >= kChunk) return 0;
    const bool fold = !caseSensitive;
    const std::string p = fold ? UpperCase(pattern) : pattern;
    std::vector<char> buffer;
    WorkSlice slice;
    int64_t readSize = kChunk;
    if (to >= from) {
        for (int64_t at = std::max<int64_t>(from, 1);;) {
            std::string_view chunk = ReadRange(buffer, at, readSize);
            if (SliceUsedUp(slice) && PollButtons() != 0) return -1;
            size_t k = FindBytes(chunk, p, fold);
            if (k != std::string_view::npos) {
                int64_t s = at + static_cast<int64_t>(k);
                return s > to ? 0 : s;
            }
            // A chunk that did not fill reached the end of the file.
            if (static_cast<int64_t>(chunk.size()) < readSize) return 0;
            at = at - length + readSize;
            if (at > to) return 0;
            readSize = std::min(2 * readSize, kLargestRead);
        }
    }
    for (int64_t last = from;;) {
        if (last < 1) return 0;
        // The chunk ends at `last`; in front of position 1 there are no bytes, so nothing matches there.
        int64_t first = std::max<int64_t>(last - readSize + 1, 1);
        std::string_view chunk = ReadRange(buffer, first, last - first + 1);
        if (SliceUsedUp(slice) && PollButtons() != 0) return -1;
        size_t k = FindLastBytes(chunk, p, fold);
        if (k != std::string_view::npos) {
            int64_t s = first + static_cast<int64_t>(k);
            return s < to ? 0 : s;
        }
        if (first == 1) return 0;
        last = first - 1 + length;
        if (last < to) return 0;
        readSize = std::min(2 * readSize, kLargestRead);
    }
}

uint8_t CompareFileRanges(uint64_t first, uint64_t second, uint64_t length) {
    std::vector<char> a, b;
    for (uint64_t done = 0; done < length;) {
        int64_t step = static_cast<int64_t>(std::min<uint64_t>(kLargestRead, length - done));
        std::string_view x = ReadRange(a, static_cast<int64_t>(first + done), step);
        std::string_view y = ReadRange(b, static_cast<int64_t>(second + done), step);
        if (static_cast<int64_t>(x.size()) != step || x != y) return 255;
        done += static_cast<uint64_t>(step);
    }
    return 0;
}

int64_t FindBlockCopy(uint64_t cursor, bool backward) {
    const EditState& e = editState;
    if (e.blockStart == 0 || e.blockEnd < e.blockStart) return 0;
    const uint64_t size = e.blockEnd - e.blockStart + 1;
    const int64_t pieceLength = static_cast<int64_t>(size <= kBlockPatternLimit ? size : kBlockPatternLimit - 1);
    std::vector<char> pieceBuffer;
    const std::string piece(ReadRange(pieceBuffer, static_cast<int64_t>(e.blockStart), pieceLength));
    // A block that reaches past the end of the file has no copy anywhere.
    if (static_cast<int64_t>(piece.size()) != pieceLength) return 0;
    const int64_t fileSize = static_cast<int64_t>(e.fileSize);
    if (!backward) {
        for (int64_t a = static_cast<int64_t>(cursor) + 1; a <= fileSize;) {
            int64_t q = FindInFile(piece, a, fileSize, 255);
            if (q <= 0) return q;
            if (static_cast<uint64_t>(q) != e.blockStart && CompareFileRanges(static_cast<uint64_t>(q), e.blockStart, size) == 0)
                return q;
            a = q + 1;
        }
        return 0;
    }
    for (int64_t b = static_cast<int64_t>(cursor) - 1; b >= 1;) {
        int64_t q = FindInFile(piece, b + pieceLength - 1, 1, 255);
        if (q <= 0) return q;
        if (static_cast<uint64_t>(q) != e.blockStart && CompareFileRanges(static_cast<uint64_t>(q), e.blockStart, size) == 0)
            return q;
        b = q - 1;
    }
    return 0;
}

void RunFindBlock() {
    DialogButtons buttons;
    AddButton(320, 224, "   Next   ", 1);
    AddButton(424, 224, " Previous ", 2);
    AddButton(528, 224, "   Done   ", 3);
    bool searchBackward = false;
    for (;;) {
        int64_t q = FindBlockCopy(editState.cursorPos, searchBackward);
        bool blockFound = q > 0;
        if (blockFound) editState.cursorPos = static_cast<uint64_t>(q);
        ShowCursorPosition(0);
        DrawSearchMessage(blockFound ? "Block found" : "No more matches!");
        for (int i = 0; i < buttonCount && i < kMaxButtons; i++) {
            buttonTable[i].disabled = 0;
            buttonTable[i].drawState = 0;
        }
        WaitForButtonRelease();
        bool leave = false, searchAgain = false;
        while (!leave && !searchAgain) {
            IdleWait();
            BlinkViewCursor();
            uint16_t id = PollButtons();
            std::string key = id == 0 ? ReadKey() : std::string();
            if (id == 1 || id == 2 || key == kKeyEnter) {
                searchBackward = id == 2;
                searchAgain = true;
            } else if (id == 3 || key == kKeyEscape) {
                leave = true;
            }
        }
        if (leave) break;
        // The click that started the search must not cancel it; Done stays live to do so.
        for (int i = 0; i < 2 && i < buttonCount; i++) {
            buttonTable[i].disabled = kButtonDisabled;
            buttonTable[i].drawState = 0;
        }
    }
}
