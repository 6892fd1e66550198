// The program directory a fuzz target reads its input from: made once per process with the
// real data files, and the headless backend fresh for every input.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// The directory with a trailing separator, as programDir has it.
const std::string& FuzzProgramDir();
// Writes `size` bytes to `name` in the program directory (replacing it) and resets the headless
// backend and programDir; the path of the file written.
std::string WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size);
// The shell as the program has it once started: default settings, fonts, menu table, a fresh
// editState, and room for the polls of many redraws. False when the fonts could not be loaded.
bool PrepareFuzzShell();
