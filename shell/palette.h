// The fixed greys and greens of the program's own screens; the colours a user may change are the colour slots.
#pragma once
#include <cstdint>

constexpr uint32_t kUiBlack = 0xFF000000;
constexpr uint32_t kUiDarkest = 0xFF101010;
constexpr uint32_t kUiShade = 0xFF181818;
constexpr uint32_t kUiDark = 0xFF202020;
constexpr uint32_t kUiFace = 0xFF404040;
constexpr uint32_t kUiLight = 0xFF808080;
constexpr uint32_t kUiDim = 0xFFA0A0A0;
constexpr uint32_t kUiLabel = 0xFFB4B4B4;
constexpr uint32_t kUiText = 0xFFC8C8C8;
constexpr uint32_t kUiBright = 0xFFF0F0F0;
constexpr uint32_t kUiWhite = 0xFFFFFFFF;
constexpr uint32_t kUiGreen = 0xFF00C800;
