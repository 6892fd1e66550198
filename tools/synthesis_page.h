// The DATA SYNTHESIS page: the formula, the data type and the counts, and the start of a generation.
#pragma once
#include <cstdint>
#include <string>

// The page's choices, kept between visits for the whole run, never saved.
struct SynthesisOptions {
    std::string formula;      // "" is shown and used as "i"
    int32_t width = 256;      // values per row, 1 .. kSynthMaxCount
    int32_t height = 1;       // rows, 1 .. kSynthMaxCount
    uint8_t twoIndices = 0;   // 255: rows of width values, indexed by i and j
};

extern SynthesisOptions synthesisOptions;

// The page; runs until Cancel, ESC or a generation that did not fail. The caller redraws the view.
void RunDataSynthesis();
