/*
 * Turns the running wheel count into single steps: each read inside the window is compared with
 * the one before, so a jump from 5 to 9 still gives 1.
 */
#include "shell/wheel_count.h"

namespace {

bool PointerInside(const MouseState& m) { return m.clip == 0; }

}  // namespace

WheelCount StartWheelCount(const MouseState& m) {
    WheelCount wheel;
    wheel.known = PointerInside(m);
    if (wheel.known) wheel.last = m.wheel;
    return wheel;
}

int TakeWheelTurn(WheelCount& wheel, const MouseState& m) {
    if (!PointerInside(m)) return 0;
    int turn = 0;
    if (wheel.known && m.wheel != wheel.last) turn = m.wheel > wheel.last ? 1 : -1;
    wheel.last = m.wheel;
    wheel.known = true;
    return turn;
}
