// Finding a byte string in a buffer, exactly or with a-z read as A-Z, without copying the buffer.
#pragma once
#include <cstddef>
#include <string_view>

// The first (FindBytes) or last (FindLastBytes) offset where `needle` starts and ends inside
// `hay`; npos when there is none or the needle is empty. With `fold`, the needle must already be
// upper-cased and the hay's a-z match it as A-Z.
size_t FindBytes(std::string_view hay, std::string_view needle, bool fold);
size_t FindLastBytes(std::string_view hay, std::string_view needle, bool fold);
