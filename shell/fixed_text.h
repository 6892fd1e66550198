// A text field of N characters in N + 1 bytes: the characters, then zero bytes.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

template <size_t N>
struct FixedText {
    char bytes[N + 1] = {};

    void Set(std::string_view text) {
        size_t n = text.size() < N ? text.size() : N;
        std::memcpy(bytes, text.data(), n);
        std::memset(bytes + n, 0, N + 1 - n);
    }
    std::string Get() const { return std::string(bytes, strnlen(bytes, N + 1)); }
};

std::string TrimBlanks(std::string_view text);
// `text` with blanks in front to fill `cells`; a longer text stays whole.
std::string PadLeft(std::string_view text, size_t cells);
std::string LowerCase(std::string_view text);
std::string UpperCase(std::string_view text);
