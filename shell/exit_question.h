#pragma once
#include <cstdint>

// 255 to leave, 0 to stay; asks only while a backup is pending.
uint8_t ConfirmExit();
