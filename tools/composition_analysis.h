// FILE COMPOSITION ANALYSIS: the page that counts the values of the file or the block in slices
// of chunks, so that it stays responsive, and shows their chart and figures.
#pragma once

#include "tools/composition_count.h"

// The page; runs until its button, Enter or ESC.
void RunCompositionAnalysis();
