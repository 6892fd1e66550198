// The pixel map viewer: a cell cursor over the map, the window scrolled over it, the map's
// reference point, width, cell width, zoom and colour representation changed, and a panel of
// the map's own figures in place of the data panel.
#pragma once
#include <cstdint>

#include "views/view_loop.h"

// The view loop; returns after a menu command, a view change, or when the program is to end
// (viewMode 0). The main-screen chrome is redrawn before it returns.
void RunPixelMapViewer(const ViewCommands& commands);
// Puts the cursor on the first byte of a cell and scrolls the window as little as brings it into view.
void SyncMapCursor();

extern const ViewOperations kMapViewOperations;
