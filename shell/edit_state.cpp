/*
 * Holds the shared editor state and derives the copy buffer's name and the editable end.
 */
#include "shell/edit_state.h"

#include <cstdio>

EditState editState;
std::string programDir;
std::string inputPath;
uint16_t copyBufferId = 0;

std::string CopyBufferName() {
    // An id has at most four digits, as in FFFF.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", copyBufferId);
    return std::string("b") + hex + ".tmp";
}

uint64_t EditableEndFor(const EditState& state) {
    if (state.growAllowed) return state.fileSize > kGrowthLimit ? state.fileSize : kGrowthLimit;
    return state.fileSize ? state.fileSize : 1;
}
