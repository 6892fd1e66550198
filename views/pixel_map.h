// The file as a picture: cells of 1, 2 or 4 bytes in map rows, each a square whose colour
// comes from bit ranges of the cell's value; the blinking cell cursor and the bit strip.
#pragma once
#include <cstdint>

#include "shell/palette.h"
#include "shell/settings.h"

constexpr uint32_t kMapBackground = kUiDark;
constexpr int kMapTop = 16;
constexpr int kMapBottom = 271;
constexpr uint32_t kMinMapWidth = 8;
constexpr uint32_t kMaxMapWidth = 1048576;

// The window over the map for a width and zoom: visible columns and rows, and the left margin
// that centres a map narrower than the screen.
struct MapGeometry {
    int columns = 0;
    int rows = 0;
    int margin = 0;
    int zoom = 1;
};
MapGeometry MapGeometryFor(uint32_t width, uint8_t zoom);
// From the settings; a zoom or cell width out of range counts as its nearest valid value.
MapGeometry CurrentMapGeometry();
uint8_t MapCellBytes();
uint32_t MapWidth();

// File position of the cell in window column i and row j.
uint64_t MapCellPosition(uint64_t column, uint64_t row);

// 0..255 for the bits lo..hi of a value; 0 when the channel is off (lo < 0 or hi < lo).
uint8_t ChannelLevel(uint32_t value, int lo, int hi);
uint32_t CellColour(uint32_t value, const ColourRepresentation& rep);
bool ChannelOn(int lo, int hi);

void RenderPixelMap();
void BlinkMapCursor(uint8_t mode);
void DrawColourBitStrip();
void StoreColourRepresentation();
uint8_t FindFirstFreeBit();
