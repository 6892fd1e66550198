// What the three file views share: the page buffer, each view's cursor, renderer and sync
// chosen by viewMode, and the parts of the polling loop that are the same in every view.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixel_window.h"

constexpr size_t kPageBufferBytes = 1300;

// The file from pageTop on; zero bytes where the file has ended. Edits patch it in place.
extern uint8_t pageBuffer[kPageBufferBytes];

// Cursor operation modes.
constexpr uint8_t kCursorRestore = 0;  // put the saved cells back
constexpr uint8_t kCursorBlink = 1;    // toggle the mark when 0.2 s have passed
constexpr uint8_t kCursorShow = 2;     // save the cells under the cursor; the next tick shows the mark

// Redraw levels of a view loop.
constexpr uint8_t kRedrawNone = 0;
constexpr uint8_t kRedrawPage = 255;
constexpr uint8_t kRedrawAll = 254;  // the page and the full status panel

struct ViewOperations {
    void (*cursor)(uint8_t mode);
    void (*render)();
    void (*sync)();
    uint64_t (*rowTop)(uint64_t position);  // first position of the page row that holds `position`
};

// The operations of the view that viewMode names; nullptr for a viewMode without a view.
const ViewOperations* ActiveViewOperations();

void ReadPageBuffer();
// One blink tick of the active view's cursor; nothing while no view is shown (viewMode 0 or 100).
void BlinkViewCursor();
// Shows a cursorPos that a tool has set: the cursor's row on top, the page drawn, the panel refreshed.
void ShowCursorPosition(uint8_t full);
// Runs the active plain or hex view's sync, when one is shown.
void SyncActiveView();

// The loop state of one run of a view.
struct ViewLoop {
    uint8_t pendingRedraw = kRedrawAll;
    uint8_t mouseLatch = 255;  // work-area buttons ignored until all are released
    int64_t lastWheel = 0;
    bool wheelKnown = false;   // lastWheel was read while the pointer was in the window
    bool hadKey = false;       // the previous pass read a key
    uint16_t lastClickCol = 0;
    uint8_t lastClickNibble = 0;
    std::string key;           // the key of this pass, "" when none was waiting
    MouseState mouse;

    void RequestRedraw(uint8_t level);
};

void BeginViewLoop(ViewLoop& loop);
// Reads at most one key and the mouse; with Ctrl held (scan code 29) Home becomes code 1 and End code 26.
void PollViewInput(ViewLoop& loop);
// The mouse parts every view shares, while the pointer is in the window: the latch is released when
// no button is down and set on the menu bar row; below the work area the status panel takes the mouse.
// True when the pointer is in the work area with a button down (the view's own action follows).
bool HandleViewMouse(ViewLoop& loop);
// -1 for a wheel step down, +1 up, 0 none; one step per pass, lastWheel moving one step towards the count.
int TakeWheelStep(ViewLoop& loop);

enum class ViewKeyResult : uint8_t { Unused, Handled, Leave };
// F1-F10 and the codes 1-26 go to the hot keys, ESC and the close button to the exit question.
// Leave: the view loop returns (viewMode says where to go). Call after the view's own keys.
ViewKeyResult HandleViewHotKeyOrExit(ViewLoop& loop);
bool IsViewHotKey(const std::string& key);

// A file operation that the user must hear of, in a message box, until its button or a key.
void ShowFileProblem(const std::string& message);
// Returns once no mouse button is down, so that the press that closed a dialog acts on nothing below it.
void WaitForButtonRelease();
