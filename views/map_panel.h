// The status panel of the pixel map viewer: the map's figures and the colour of the cell at the cursor.
#pragma once
#include <cstdint>

void DrawMapPanelLabels();
// 0: the rows that follow the cursor; non-zero: also the reference point, width and cell width.
void DrawMapPanelValues(uint8_t full);
