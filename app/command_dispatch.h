#pragma once
#include <cstdint>

// Runs what a menu command code names; false for a code that names nothing (0 included).
bool RunMenuCommand(uint8_t code);
