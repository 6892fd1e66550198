// The record every part of the program shares: the open file, cursor, page, block and modes.
#pragma once
#include <cstdint>
#include <string>

#include "shell/fixed_text.h"

constexpr uint8_t kOn = 255;
constexpr uint8_t kOff = 0;
constexpr uint64_t kGrowthLimit = 4000000000ull;

struct EditState {
    FixedText<128> fileName;   // shown in the window title
    FixedText<256> fileDir;    // directory part of the command-line path, for display
    FixedText<128> backupName;
    uint64_t fileSize = 0;
    uint64_t editableEnd = 0;
    uint64_t cursorPos = 0;
    uint64_t pageTop = 0;
    uint64_t blockStart = 0;
    uint64_t blockEnd = 0;
    uint16_t cursorCol = 0;
    uint8_t cursorRow = 0;
    uint8_t nibble = 0;
    uint32_t mapOffsetX = 0;
    uint32_t mapOffsetY = 0;
    uint8_t fileWritable = 0;
    uint8_t writeEnabled = 0;
    uint8_t charInputMode = 0;
    uint8_t backupPending = 0;
    uint8_t growAllowed = 0;
    uint8_t viewMode = 0;
    uint8_t prevViewMode = 0;
};

extern EditState editState;
extern std::string programDir;  // executable's directory with a trailing separator
extern std::string inputPath;   // the whole command-line path; every reopen uses it, never the cut fields
extern uint16_t copyBufferId;

constexpr int inputFile = 1;

std::string CopyBufferName();
// With growth on the limit, or the file's length when that is larger; else the length (1 when empty).
uint64_t EditableEndFor(const EditState& state);   // "b" + copyBufferId in upper-case hexadecimal + ".tmp"
