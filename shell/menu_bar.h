#pragma once
#include <cstdint>

// Highlights the title under the pointer and opens its menu while the left button alone is down.
// 254 when a command ran (the view leaves its loop), else 0.
uint8_t HandleMenuBar(int64_t mx, int64_t my, int64_t buttons);
// Shows menu 1-4 until a choice; the chosen item's command code, or 0.
uint8_t RunPullDownMenu(uint8_t menu);
