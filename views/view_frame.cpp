/*
 * Applies cursor, sync and drawing calls to the view that editState.viewMode selects, and holds
 * the input steps of a view's polling loop. PollViewInput takes one key and one mouse state into
 * ViewLoop, and the mouse, wheel and key handlers then work on that snapshot. What they want drawn
 * is left in pendingRedraw, while mouseLatch carries from pass to pass that a held button belongs
 * to something other than the page.
 */
#include "views/view_frame.h"

#include <algorithm>

#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/hot_keys.h"
#include "shell/text_drawing.h"
#include "views/hex_editor.h"
#include "views/status_panel.h"

uint8_t pageBuffer[kPageBufferBytes] = {};

namespace {

constexpr int kCtrlScanCode = 29;
const std::string kHome = "\xff" "G";
const std::string kEnd = "\xff" "O";

}  // namespace

const ViewOperations* ActiveViewOperations() {
    switch (editState.viewMode) {
    case 1:  // the plain editor shows the file through the hex view until it has a view of its own
    case 2: return &kHexViewOperations;
    default: return nullptr;
    }
}

void ReadPageBuffer() {
    // The read zero-fills what lies past the end, so no stale byte of an earlier page can show.
    size_t got = 0;
    // After a failed read the bytes that did arrive stay and the rest is cleared: with got = 500,
    // bytes 500 to 1299 become zero. The min keeps the start inside the buffer.
    if (FileRead(inputFile, editState.pageTop, pageBuffer, kPageBufferBytes, &got) != 0)
        std::fill(pageBuffer + std::min(got, kPageBufferBytes), pageBuffer + kPageBufferBytes, 0);
}

void BlinkViewCursor() {
    if (const ViewOperations* view = ActiveViewOperations()) view->cursor(kCursorBlink);
}

void SyncActiveView() {
    if (const ViewOperations* view = ActiveViewOperations()) view->sync();
}

void ShowCursorPosition(uint8_t full) {
    if (const ViewOperations* view = ActiveViewOperations()) {
        // pageTop comes first because ReadPageBuffer reads from it.
        editState.pageTop = view->rowTop(editState.cursorPos);
        view->sync();
        ReadPageBuffer();
        view->render();
        view->cursor(kCursorRestore);
        // The cells are saved after render, so that a later restore puts back cells of the new
        // page.
        view->cursor(kCursorShow);
    }
    RefreshStatusPanel(full);
}

void ViewLoop::RequestRedraw(uint8_t level) {
    // A full redraw outranks a page redraw although its number is lower (254 against 255), so the
    // levels cannot be compared by size.
    if (pendingRedraw != kRedrawAll) pendingRedraw = level;
}

void BeginViewLoop(ViewLoop& loop) {
    loop = ViewLoop{};
    MouseState m = ReadMouse();
    loop.lastWheel = m.wheel;
    loop.wheelKnown = m.clip == 0;
}

void PollViewInput(ViewLoop& loop) {
    loop.key = ReadKey();
    loop.mouse = ReadMouse();
    if (KeyHeld(kCtrlScanCode)) {
        if (loop.key == kHome) loop.key = "\x01";
        else if (loop.key == kEnd) loop.key = "\x1a";
    }
}

// Rows 0 to 15 are the menu bar, 16 to 271 the work area. The result is true even while mouseLatch
// is set, so the latch has to be tested separately.
bool HandleViewMouse(ViewLoop& loop) {
    const MouseState& m = loop.mouse;
    if (m.clip != 0) return false;
    if (m.buttons == 0) loop.mouseLatch = 0;
    if (m.y <= 15) {
        loop.mouseLatch = 255;
        return false;
    }
    if (m.y > 271) {
        if (HandleStatusPanel(m.x, m.y, m.buttons) != 0) loop.RequestRedraw(kRedrawAll);
        return false;
    }
    return m.buttons != 0;
}

int TakeWheelStep(ViewLoop& loop) {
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
    // Moving from 5 to a count of 8 takes three passes, each returning 1.
    loop.lastWheel += step;
    return step;
}

bool IsViewHotKey(const std::string& key) {
    // Unsigned, because a plain char may be signed and would then never equal 0xFF.
    unsigned char first = key.empty() ? 0 : static_cast<unsigned char>(key[0]);
    if (key.size() == 1) return first >= 1 && first <= 26;
    return key.size() == 2 && first == 0xFF && key[1] >= ';' && key[1] <= 'D';  // F1-F10
}

ViewKeyResult HandleViewHotKeyOrExit(ViewLoop& loop) {
    if (loop.key == "\x1b" || loop.key == "\xff" "k") {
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
        if (HandleHotKey(loop.key) != 0) return ViewKeyResult::Leave;
        loop.RequestRedraw(kRedrawAll);
        return ViewKeyResult::Handled;
    }
    return ViewKeyResult::Unused;
}

void ShowFileProblem(const std::string& message) {
    const uint8_t* viewFont = currentFont;
    currentFont = UiFont();
    const std::string caption = " OK ";
    uint16_t width = static_cast<uint16_t>(std::max<size_t>(300, 8 * message.size() + 40));
    LockFrame();
    DrawDialogFrame(width, 100);
    SetTextColours(0xFFC8C8C8, 0xFF404040);
    DrawText(static_cast<uint16_t>(320 - 4 * message.size()), 112, message);
    UnlockFrame();
    // The button list is emptied before and after the box; buttons set up earlier are not put
    // back.
    buttonCount = 0;
    AddButton(static_cast<uint16_t>(312 - 4 * caption.size()), 138, caption, 1);
    while (PollButtons() == 0 && ReadKey().empty()) {
    }
    buttonCount = 0;
    // Waiting here keeps the press that closed the box from reaching whatever polls the mouse
    // next.
    WaitForButtonRelease();
    currentFont = viewFont;
}

void WaitForButtonRelease() {
    while (ReadMouse().buttons > 0) {
    }
}
