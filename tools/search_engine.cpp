// The chunked search of the open file for the nearest match of any search row.
#include <algorithm>
#include <string_view>

#include "platform/pixel_window.h"
#include "shell/fixed_text.h"
#include "shell/edit_state.h"
#include "tools/byte_search.h"
#include "tools/search_runner.h"

namespace {

struct Patterns {
    std::vector<std::string> bytes;  // per row, upper-cased where case does not count
    bool fold = false;
    int64_t maxLength = 0;
};

Patterns PreparePatterns(const std::vector<SearchRow>& rows, uint8_t numeric, uint8_t caseSensitive) {
    Patterns p;
    p.fold = !numeric && !caseSensitive;
    for (const SearchRow& row : rows) {
        std::string b = row.findBytes;
        if (p.fold) b = UpperCase(b);
        p.maxLength = std::max<int64_t>(p.maxLength, static_cast<int64_t>(b.size()));
        p.bytes.push_back(std::move(b));
    }
    return p;
}

// The bytes at `position` that the file holds, into `buffer`: positions past its end never match.
std::string_view ReadChunk(std::vector<char>& buffer, int64_t position, int64_t count) {
    buffer.resize(static_cast<size_t>(count));
    size_t got = 0;
    if (FileRead(inputFile, static_cast<uint64_t>(position), buffer.data(), buffer.size(), &got) != 0 &&
        got > buffer.size())
        got = 0;
    return std::string_view(buffer.data(), std::min(got, buffer.size()));
}

}  // namespace

SearchHit SearchForward(const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                        uint8_t numeric, uint8_t caseSensitive) {
    Patterns pat = PreparePatterns(rows, numeric, caseSensitive);
    if (pat.maxLength == 0) return {};
    int64_t p = cursor + 1;  // a match at the cursor itself is never found going forward
    if (p > range.end) return {};
    std::vector<char> buffer;
    for (;;) {
        int64_t n = std::min(kSearchRead, range.end - p + 1);
        std::string_view view = ReadChunk(buffer, p, n);
        bool lastChunk = p + n - 1 >= range.end;
        // A match starting in the overlap is left to the next chunk, where a longer row that
        // starts earlier but crosses this chunk's end is seen as well.
        size_t startLimit = lastChunk ? view.size() : static_cast<size_t>(n - pat.maxLength);
        const RowMatch m = FindFirstOfBytes(view, pat.bytes, pat.fold, startLimit);
        if (m.at != std::string_view::npos) return {p + static_cast<int64_t>(m.at), static_cast<int>(m.row + 1)};
        if (lastChunk || n <= pat.maxLength) return {};
        p = p + n - pat.maxLength;
    }
}

SearchHit SearchBackward(const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                         uint8_t numeric, uint8_t caseSensitive) {
    Patterns pat = PreparePatterns(rows, numeric, caseSensitive);
    if (pat.maxLength == 0) return {};
    // Text matches start before the cursor and may reach over it; numbers end before it.
    int64_t e = numeric ? cursor - 1 : cursor + static_cast<int64_t>(pat.bytes[0].size()) - 2;
    if (e < range.start) return {};
    std::vector<char> buffer;
    for (;;) {
        int64_t n = std::min(kSearchRead, e - range.start + 1);
        int64_t first = e - n + 1;
        std::string_view view = ReadChunk(buffer, first, n);
        const RowMatch m = FindLastOfBytes(view, pat.bytes, pat.fold);
        if (m.at != std::string_view::npos) return {first + static_cast<int64_t>(m.at), static_cast<int>(m.row + 1)};
        if (first <= range.start || n <= pat.maxLength) return {};
        e = first - 1 + pat.maxLength;
    }
}
