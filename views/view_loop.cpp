/*
 * Runs a file view pass by pass and supplies the input handling that views have in common.
 * RunViewLoop serves a pending redraw, ticks the cursor, polls the input into ViewLoop, then calls
 * the mouse, wheel and key hooks and finally the menu bar. BeginViewLoop must run before it, since
 * it resets the whole state; RunViewLoop then sets operations, which HandleViewMouse needs for the
 * panel.
 */
#include "views/view_loop.h"

#include "platform/key_codes.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/recovery/edit_record.h"
#include "shell/recovery/edit_recovery.h"
#include "views/status_panel.h"

void ViewLoop::RequestRedraw(uint8_t level) {
    if (pendingRedraw != kRedrawAll) pendingRedraw = level;
}

void BeginViewLoop(ViewLoop& loop, const ViewCommands& commands) {
    // The defaults ask for a full redraw and set the latch, so a button still held on entry does
    // not count as a press on the page.
    loop = ViewLoop{};
    loop.commands = commands;
    MouseState m = ReadMouse();
    loop.lastWheel = m.wheel;
    loop.wheelKnown = m.clip == 0;
}

void ShowRecordNoticeIfDue(ViewLoop& loop) {
    if (!editRecordFiles.noticeDue) return;
    ShowHeldRecordNotice();
    // A button used to close the message box must not act on the page.
    loop.mouseLatch = 255;
    loop.RequestRedraw(kRedrawAll);
}

void PollViewInput(ViewLoop& loop, bool ctrlHomeEnd) {
    IdleWait();
    loop.key = ReadKey();
    loop.mouse = ReadMouse();
    if (ctrlHomeEnd && KeyHeld(kCtrlScanCode)) {
        if (loop.key == kKeyHome) loop.key = kKeyCtrlA;
        else if (loop.key == kKeyEnd) loop.key = kKeyCtrlZ;
    }
}

bool HandleViewMouse(ViewLoop& loop) {
    const MouseState& m = loop.mouse;
    if (m.clip != 0) return false;
    if (m.buttons == 0) loop.mouseLatch = 0;
    if (m.y <= 15) {
        loop.mouseLatch = 255;
        return false;
    }
    if (m.y > 271) {
        const PanelChange change = HandleStatusPanel(m.x, m.y, m.buttons, loop.operations->panelFields);
        // The panel can move the view without asking for a redraw, so the two results are handled
        // separately.
        if (change.viewMoved) loop.operations->sync();
        if (change.redraw) loop.RequestRedraw(kRedrawAll);
        return false;
    }
    return m.buttons != 0;
}

int TakeWheelTurn(ViewLoop& loop, bool wholeTurn) {
    const MouseState& m = loop.mouse;
    if (m.clip != 0) return 0;
    // A count read while the pointer was outside the window is no count: start from the first real one.
    if (!loop.wheelKnown) {
        loop.lastWheel = m.wheel;
        loop.wheelKnown = true;
        return 0;
    }
    if (m.wheel == loop.lastWheel) return 0;
    int step = m.wheel > loop.lastWheel ? 1 : -1;
    // From 5 to a count of 8, single steps return 1 in three passes; a whole turn returns 1 once
    // and drops the other two steps.
    loop.lastWheel = wholeTurn ? m.wheel : loop.lastWheel + step;
    return step;
}

bool IsViewHotKey(const std::string& key) {
    unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (key.size() == 1) return first >= 1 && first <= 26;
    return key.size() == 2 && first == 0xFF && key[1] >= ';' && key[1] <= 'D';  // F1-F10
}

ViewKeyResult HandleViewHotKeyOrExit(ViewLoop& loop) {
    if (loop.key == kKeyEscape || loop.key == kKeyCloseWindow) {
        if (ConfirmExit() != 0) {
            editState.viewMode = 0;
            return ViewKeyResult::Leave;
        }
        // The button that answered the question is still down: it must not act on the page.
        loop.mouseLatch = 255;
        loop.RequestRedraw(kRedrawAll);
        return ViewKeyResult::Handled;
    }
    if (IsViewHotKey(loop.key)) {
        if (loop.commands.hotKey(loop.key) != 0) return ViewKeyResult::Leave;
        loop.RequestRedraw(kRedrawAll);
        return ViewKeyResult::Handled;
    }
    return ViewKeyResult::Unused;
}

BlinkAction TakeBlinkAction(CursorBlink& blink, uint8_t mode) {
    double now = ClockSeconds();
    // A first call with kCursorBlink does nothing, as no time has passed yet; a tick 0.2 s later
    // counts the mark as shown and returns Restore.
    if (!blink.started) {
        blink.started = true;
        blink.blinkTime = now;
        blink.blinkShown = 255;
    }
    if (mode == kCursorShow) {
        blink.blinkShown = 0;
        // 0.25 lies beyond the 0.2 s limit tested below.
        blink.blinkTime = now - 0.25;  // the next tick shows the mark at once
        return BlinkAction::Save;
    }
    if (mode == kCursorRestore) {
        blink.blinkShown = 0;
        return BlinkAction::Restore;
    }
    if (mode != kCursorBlink || now - blink.blinkTime < 0.2) return BlinkAction::None;
    blink.blinkShown = blink.blinkShown ? 0 : 255;
    blink.blinkTime = now;
    return blink.blinkShown ? BlinkAction::DrawMark : BlinkAction::Restore;
}

void RunViewLoop(ViewLoop& loop, const ViewLoopHooks& hooks) {
    loop.operations = hooks.operations;
    for (;;) {
        if (loop.pendingRedraw != kRedrawNone) {
            hooks.redraw(loop.pendingRedraw);
            // Cleared after the hook, so a request made while redrawing is dropped.
            loop.pendingRedraw = kRedrawNone;
        }
        // Drawn one pass after the key, when its effect on the state is complete.
        if (hooks.panelFollowsKeys && loop.hadKey) hooks.operations->drawPanel(0);
        hooks.operations->cursor(kCursorBlink);
        ShowRecordNoticeIfDue(loop);
        PollViewInput(loop, hooks.ctrlHomeEnd);
        loop.hadKey = !loop.key.empty();
        hooks.mouse();
        hooks.wheel();
        // Leaving by key skips both the menu bar and the leave hook.
        if (hooks.key()) return;
        if (HandleMenuBar(loop.mouse.x, loop.mouse.y, loop.mouse.buttons, loop.commands.menuCommand) == 254) {
            if (hooks.leave) hooks.leave();
            return;
        }
    }
}
