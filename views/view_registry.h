// The file views by viewMode: the one that is shown, for the pages and tools that work beside it.
#pragma once
#include <cstdint>

#include "views/view_loop.h"

// The operations of the view that viewMode names; nullptr for a viewMode without a view.
const ViewOperations* ActiveViewOperations();
// One blink tick of the active view's cursor; nothing while no view is shown (viewMode 0 or 100).
void BlinkViewCursor();
// Runs the active view's sync, when one is shown.
void SyncActiveView();
// Shows a cursorPos that a tool has set: the cursor's row on top, the page drawn, the panel refreshed.
void ShowCursorPosition(uint8_t full);
// The active view's status panel drawn again; `full` as RefreshStatusPanel's.
void RefreshActivePanel(uint8_t full);
// The mouse on the status panel of the active view, which follows a moved cursor; 255 when the
// caller must redraw (page and full panel), else 0.
uint8_t HandleActiveStatusPanel(int64_t x, int64_t y, int64_t buttons);
