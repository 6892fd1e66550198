#pragma once
#include <cstdint>
#include <vector>

// The 64x64 window icon, ARGB, top row first.
std::vector<uint32_t> WindowIconPixels();
