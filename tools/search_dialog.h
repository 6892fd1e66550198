// The SEARCH page: the find and replacement texts, the options, and the start of a run.
#pragma once
#include <cstdint>
#include <string>

// The search state, kept from one visit to the next for the whole run of the program.
struct SearchOptions {
    std::string findText;
    std::string replaceText;    // may hold zero bytes after the strategy page padded it
    uint8_t searchScope = 0;    // 0 anywhere, 1 within the block, 2 the block's contents elsewhere
    uint8_t numericSearch = 0;
    uint8_t caseSensitive = 0;
};

extern SearchOptions searchOptions;

constexpr uint8_t kReplaceOverwrite = 0;
constexpr uint8_t kReplaceAdjustSize = 255;
constexpr uint8_t kReplaceCancelled = 157;
constexpr size_t kSearchTextCells = 60;

// Option k as clicked (0 Numeric, 1 Case, 2-4 the scopes), with the rules that keep the options consistent.
void ToggleSearchOption(int option);
// " Change " can be pressed: a replacement text, writing on, and not the block-contents scope.
bool ChangeAllowed();

void RunSearchDialog();
// 0 overwrite (replacement padded, cut or as it is), 255 adjust the field size, 157 cancelled.
uint8_t AskReplaceStrategy(const std::string& find, std::string& replacement);
