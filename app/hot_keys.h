#pragma once
#include <cstdint>
#include <string>

// F1-F10 and the codes 1-26 that a view does not use itself.
// 255 when it switched the view (the view leaves its loop), else 0 (the view redraws).
uint8_t HandleHotKey(const std::string& key);
