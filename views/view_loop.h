// The loop that every file view runs on, and what the views share: their operations, the
// cursor's blink timing, the mouse on the menu bar and the status panel, the hot keys and the exit.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/pixel_window.h"
#include "shell/menu_bar.h"

// Cursor operation modes.
constexpr uint8_t kCursorRestore = 0;  // put the saved cells back
constexpr uint8_t kCursorBlink = 1;    // toggle the mark when 0.2 s have passed
constexpr uint8_t kCursorShow = 2;     // save the cells under the cursor; the next tick shows the mark

// Redraw levels of a view loop.
constexpr uint8_t kRedrawNone = 0;
constexpr uint8_t kRedrawPage = 255;
constexpr uint8_t kRedrawAll = 254;  // the page and the full status panel

// What a view hands on to the program's top, which supplies both: the hot keys (255 when one
// switched the view, else 0) and the menu commands.
struct ViewCommands {
    uint8_t (*hotKey)(const std::string& key);
    MenuCommandRunner menuCommand;
};

// What the shared loop, the registry and the program's top call on one view.
struct ViewOperations {
    void (*cursor)(uint8_t mode);
    void (*render)();
    void (*sync)();
    uint64_t (*rowTop)(uint64_t position);  // first position of the page row that holds `position`
    void (*drawPanel)(uint8_t full);        // the view's status panel; `full` as RefreshStatusPanel's
    bool panelFields;                       // the panel's byte fields take the mouse
    void (*run)(const ViewCommands& commands);  // the view's loop until it is left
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
    const ViewOperations* operations = nullptr;

    void RequestRedraw(uint8_t level);
};

void BeginViewLoop(ViewLoop& loop, const ViewCommands& commands);
// Writing stopped for a kept edit record (at start or during the last command): its message box, once.
void ShowRecordNoticeIfDue(ViewLoop& loop);
// Reads at most one key and the mouse; with `ctrlHomeEnd` and Ctrl held, Home becomes code 1 and End code 26.
void PollViewInput(ViewLoop& loop, bool ctrlHomeEnd);
// The mouse parts every view shares, while the pointer is in the window: the latch is released when
// no button is down and set on the menu bar row; below the work area the status panel takes the mouse.
// True when the pointer is in the work area with a button down (the view's own action follows).
bool HandleViewMouse(ViewLoop& loop);
// -1 for the wheel turned down, +1 up, 0 not turned. lastWheel moves one step towards the count in
// a pass, or with `wholeTurn` takes the count at once.
int TakeWheelTurn(ViewLoop& loop, bool wholeTurn);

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

// Where a view's loop differs from the others'. The hooks act on the loop's state.
struct ViewLoopHooks {
    const ViewOperations* operations;
    bool ctrlHomeEnd;                            // Home and End with Ctrl held come as Ctrl+A and Ctrl+Z
    bool panelFollowsKeys;                       // the panel's rows are drawn again after every key
    std::function<void(uint8_t level)> redraw;   // a pending redraw, kRedrawPage or kRedrawAll
    std::function<void()> mouse;                 // the pointer of this pass
    std::function<void()> wheel;
    std::function<bool()> key;                   // the key of this pass, "" too; true: the loop returns
    std::function<void()> leave;                 // before a menu command ends the loop; may be empty
};

// Runs the view until its key hook or a menu command ends it; BeginViewLoop has prepared `loop`.
void RunViewLoop(ViewLoop& loop, const ViewLoopHooks& hooks);
