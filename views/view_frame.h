// What the three file views share: the page buffer, each view's cursor, renderer and sync
// chosen by viewMode, and the parts of the polling loop that are the same in every view.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixel_window.h"
#include "shell/menu_bar.h"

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

// What a view hands on to the program's top, which supplies both: the hot keys (255 when one
// switched the view, else 0) and the menu commands.
struct ViewCommands {
    uint8_t (*hotKey)(const std::string& key);
    MenuCommandRunner menuCommand;
};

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
    ViewCommands commands{};

    void RequestRedraw(uint8_t level);
};

void BeginViewLoop(ViewLoop& loop, const ViewCommands& commands);
// Reads at most one key and the mouse; with Ctrl held (scan code 29) Home becomes code 1 and End code 26.
// Writing stopped for a kept edit record (at start or during the last command): its message box, once.
void ShowRecordNoticeIfDue(ViewLoop& loop);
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

// The blink timing of one view's cursor mark; each view saves, draws and restores its own cells.
struct CursorBlink {
    bool started = false;
    double blinkTime = 0;
    uint8_t blinkShown = 0;  // 255 while the mark is drawn
};
enum class BlinkAction : uint8_t { None, Save, Restore, DrawMark };
// What a cursor operation of `mode` must do now; the first call ever counts the mark as shown.
BlinkAction TakeBlinkAction(CursorBlink& blink, uint8_t mode);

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

