// The mouse wheel as single turns, for pages that move one line per change of its count.
#pragma once
#include "platform/pixel_window.h"

// The count runs freely through every number, -1 included. Only a read with the pointer outside
// the window has no count: such reads are passed over and the count before them kept.
struct WheelCount {
    int last = 0;
    bool known = false;  // `last` was read with the pointer in the window
};

WheelCount StartWheelCount(const MouseState& m);
// +1 when the count rose since the last read inside the window, -1 when it fell, else 0.
// The first count read inside after an entry from outside is where the wheel starts.
int TakeWheelTurn(WheelCount& wheel, const MouseState& m);
