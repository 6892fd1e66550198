#pragma once
#include <cstdint>

// Runs a menu command code; false for a code that names nothing. The program's top supplies it.
using MenuCommandRunner = bool (*)(uint8_t code);

// Highlights the title under the pointer and opens its menu while the left button alone is down;
// the chosen item goes to `runCommand`. 254 when a command ran (the view leaves its loop), else 0.
uint8_t HandleMenuBar(int64_t mx, int64_t my, int64_t buttons, MenuCommandRunner runCommand);
// Shows menu 1-4 until a choice; the chosen item's command code, or 0.
uint8_t RunPullDownMenu(uint8_t menu);
