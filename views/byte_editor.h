// The plain and hex editors' shared part: pages of 16 rows of bytes, edited in place, their keys,
// their mouse and their loop on the shared view loop.
#pragma once
#include <cstdint>

#include "views/view_loop.h"

// The plain and hex editors: pages of 16 rows of `columns` bytes of pageBuffer, edited in place.
struct ByteView {
    const ViewOperations* operations;
    uint16_t columns;                       // 80 plain, 16 hex
    void (*drawCursorByte)(uint8_t b);      // the byte under the cursor, redrawn after an edit in its colours
    void (*workAreaMouse)(ViewLoop& loop);  // a button is down in the work area
    bool (*ownKey)(ViewLoop& loop);         // the view's own keys, tried first; true when it took the key
};

// The view loop of a plain or hex editor; returns after a menu command, a view change, or when the
// program is to end (viewMode 0).
void RunByteView(const ByteView& view, const ViewCommands& commands);
// A button down on the cell (col, row): the left button alone moves the cursor there, the right one
// alone the nearer end of the block; left and right together, or the middle one, clear the block.
void ByteViewButtons(ViewLoop& loop, const ByteView& view, uint16_t col, uint8_t row, uint8_t nibble);
// Writes b at the cursor and patches pageBuffer. A write that fails is reported and the whole view
// read again, so the screen shows only what the file holds; false then.
bool WriteCursorByte(ViewLoop& loop, const ByteView& view, uint8_t b);
// The cursor one byte on, unless it is at editableEnd; past the last row the page scrolls a row.
void AdvanceCursorByte(ViewLoop& loop, const ByteView& view);
// The panel after an edit: the full refresh when the file's length is no longer `fileSize`.
void RefreshPanelAfterEdit();
// The columns from..to of the block on the page row of `columns` bytes from rowTop; when the block
// misses the row, from is `columns` and to is `columns` - 1.
struct BlockColumns {
    int from;
    int to;
};
BlockColumns BlockColumnsOnRow(uint64_t rowTop, int columns);
// The colours of the byte at `position`: the selection's inside the block, else the editor's.
void SetByteColours(uint64_t position);

