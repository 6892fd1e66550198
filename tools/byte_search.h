// Finding a byte string in a buffer, exactly or with a-z read as A-Z, without copying the buffer.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The first (FindBytes) or last (FindLastBytes) offset where `needle` starts and ends inside
// `hay`; npos when there is none or the needle is empty. With `fold`, the needle must already be
// upper-cased and the hay's a-z match it as A-Z.
size_t FindBytes(std::string_view hay, std::string_view needle, bool fold);
size_t FindLastBytes(std::string_view hay, std::string_view needle, bool fold);

struct RowMatch {
    size_t at = std::string_view::npos;  // npos: none
    size_t row = 0;                       // index into the needles
};
// The earliest offset below `startLimit` where any needle starts and ends inside `hay`; on a tie
// the needle that comes first. One pass over the hay for all of them. Empty needles never match.
RowMatch FindFirstOfBytes(std::string_view hay, const std::vector<std::string>& needles, bool fold, size_t startLimit);
// The latest offset where any needle starts and ends inside `hay`; on a tie the needle that comes
// first. One pass over the hay for all of them. Empty needles never match.
RowMatch FindLastOfBytes(std::string_view hay, const std::vector<std::string>& needles, bool fold);
