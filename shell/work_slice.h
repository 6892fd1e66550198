// Long work polls the input once per slice of about 20 ms instead of once per chunk: the work
// runs at the machine's speed, and a click is still taken within a blink. A key waiting ends the
// slice at once, so that ESC is answered within a chunk.
#pragma once
#include "platform/pixel_window.h"

constexpr double kWorkSliceSeconds = 0.02;

struct WorkSlice {
    double ends = 0;  // a fresh slice is used up, so that the first chunk is followed by a poll
};

// True when the slice's time is used up: time for a poll. The next slice starts then.
inline bool SliceUsedUp(WorkSlice& slice) {
    const double now = ClockSeconds();
    if (now < slice.ends && !KeyWaiting()) return false;
    slice.ends = now + kWorkSliceSeconds;
    return true;
}
