// The status panel below the work area: the figures of the cursor, the file size and the block,
// the data panel rows, and the mouse on its fields and status icons.
#pragma once
#include <cstdint>
#include <string>

// 0: the data panel rows and File Seek (after every key and cursor move); else also the size and block fields.
void RefreshStatusPanel(uint8_t full);
// What a mouse pass on the panel changed.
struct PanelChange {
    bool redraw = false;     // the caller redraws the page and the full panel
    bool viewMoved = false;  // the cursor or the file moved under the view: the caller syncs its view
};
// The icons, and with `fieldsShown` the byte fields and data panel rows, under the mouse.
PanelChange HandleStatusPanel(int64_t x, int64_t y, int64_t buttons, bool fieldsShown);

// A panel figure as shown: decimal, or hexadecimal when seekBase is set; right-aligned in 16 cells.
std::string PanelFigure(uint64_t value);
// Growth switched off: the editable end follows the file's length, and the cursor and block stay
// within it; the view must follow.
void SwitchGrowthOff();
// Sets the open file's length from the File Size field: zero bytes appended, or the tail cut off.
// True when the cursor went with a cut tail, so the view must follow.
bool ResizeOpenFile(uint64_t size);

// Positions are shown as position + seekOffset - 1; a position is never 0 where this is used.
uint64_t Shown(uint64_t position);
// A 64-bit value for a signed field, clamped to the largest signed value.
int64_t Signed(uint64_t v);
