#include "shell/fixed_text.h"

std::string TrimBlanks(std::string_view text) {
    size_t first = text.find_first_not_of(' ');
    // Empty or all-blank text ends here.
    if (first == std::string_view::npos) return "";
    size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string PadLeft(std::string_view text, size_t cells) {
    std::string out = text.size() < cells ? std::string(cells - text.size(), ' ') : std::string();
    return out.append(text);
}

std::string LowerCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string UpperCase(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}
