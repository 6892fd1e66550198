// Find and search-and-replace over the open file: the search rows built from the typed texts,
// the chunked search in both directions, the Change of a match, and the runs with their message line.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct SearchRow {
    std::string findBytes;
    std::string replaceBytes;
    std::string typeName;  // shown as typeName + " found"
};

constexpr int kSearchRowSlots = 20;
// The file is read in pieces this large; neighbouring pieces overlap by the longest row, so
// the matches do not depend on the size.
constexpr int64_t kSearchRead = int64_t{1} << 20;

// A typed number: its value, and the signed 64-bit integer it is when it is a whole number in that range.
struct SearchNumber {
    double value = 0;
    bool whole = false;
    bool fitsInt64 = false;
    int64_t integer = 0;
};

// Trimmed; a last character h, o or b selects hexadecimal, octal or binary, anything else decimal.
SearchNumber ReadSearchNumber(const std::string& text);
// One row for a text, or the numeric rows (QWord .. 64bit Float) that the number (and, when
// replacing, the replacement number too) qualifies for, in their fixed order.
std::vector<SearchRow> BuildSearchRows(const std::string& findText, const std::string& replaceText,
                                       uint8_t numeric, uint8_t replacing);

struct SearchRange {
    int64_t start = 1;
    int64_t end = 0;  // inclusive
};

struct SearchHit {
    int64_t position = 0;
    int row = 0;  // 1-based row index, 0 = no match
};

// The nearest match of any row after `cursor` (forward) or before it (backward, text matches
// may reach over the cursor). Case folding applies to text mode only.
SearchHit SearchForward(const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                        uint8_t numeric, uint8_t caseSensitive);
SearchHit SearchBackward(const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                         uint8_t numeric, uint8_t caseSensitive);

// What a Change that failed must tell: a failed block step (for ShowBlockResult) and/or a message.
struct ReplaceResult {
    uint8_t blockCode = 0;
    std::string problem;
    bool Done() const { return blockCode == 0 && problem.empty(); }
};

// Puts row's replacement at cursorPos: mode 0 overwrites, 255 takes the match's place and
// moves rangeEnd by the change of length. On failure no byte of the file is lost (see
// search_replace.cpp) and the cursor and block are as before.
ReplaceResult ReplaceMatch(const SearchRow& row, uint8_t replaceMode, int64_t& rangeEnd);
// Shows a failed Change in message boxes.
void ReportReplaceFailure(const ReplaceResult& result);

// The strip below the view on which the runs report, with its text.
void DrawSearchMessage(const std::string& text);

void RunFind(const std::string& findText, uint8_t numeric, uint8_t caseSensitive, uint8_t scope);
void RunSearchReplace(const std::string& findText, const std::string& replaceText, uint8_t numeric,
                      uint8_t caseSensitive, uint8_t scope, uint8_t replaceMode);
