// The window thread writes this state from X events and the program's thread reads
// it, both under one mutex; the program never waits on the X server.
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "platform/x11/x11_input.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <utility>

namespace {

constexpr size_t kKeyQueueSize = 16;
constexpr double kLongestIdleWait = 0.01;

struct InputState {
    std::mutex mutex;
    std::condition_variable changed;
    bool open = false;
    uint64_t serial = 0;              // counts input events, so that a reader can wait for the next one
    std::deque<std::string> keys;
    KeyCode ctrlLeftCode = 0, ctrlRightCode = 0, shiftLeftCode = 0;
    bool ctrlLeft = false, ctrlRight = false, shiftLeft = false;
    bool inside = false;
    bool focusExplicit = false;       // the keyboard focus was set on the window
    bool focusByPointer = false;      // the focus follows the pointer (no window manager) and it is here
    int x = 0, y = 0, wheel = 0, buttons = 0;
    int pressedSinceRead = 0;         // a click shorter than one poll still shows once as a press
    uint64_t serialSeen = 0;          // the serial at the program's last read; newer events end an idle wait
    bool keyReadSinceWait = false;    // the loop resting in the idle wait reads keys
    int keyOnlyDepth = 0;             // entry fields open
    bool buttonsHidden = false;       // a field's press is still down: reads show no button
};

InputState input;

struct ScanKey {
    KeySym sym;
    int scanCode;
};

// The keypad's keys with NumLock off come as the KP_ keysyms.
constexpr ScanKey kScanKeys[] = {
    {XK_F1, 59},        {XK_F2, 60},        {XK_F3, 61},        {XK_F4, 62},         {XK_F5, 63},
    {XK_F6, 64},        {XK_F7, 65},        {XK_F8, 66},        {XK_F9, 67},         {XK_F10, 68},
    {XK_Home, 71},      {XK_KP_Home, 71},   {XK_Up, 72},        {XK_KP_Up, 72},      {XK_Prior, 73},
    {XK_KP_Prior, 73},  {XK_Left, 75},      {XK_KP_Left, 75},   {XK_Right, 77},      {XK_KP_Right, 77},
    {XK_End, 79},       {XK_KP_End, 79},    {XK_Down, 80},      {XK_KP_Down, 80},    {XK_Next, 81},
    {XK_KP_Next, 81},   {XK_Insert, 82},    {XK_KP_Insert, 82}, {XK_Delete, 83},     {XK_KP_Delete, 83},
};

bool Focused() { return input.focusExplicit || input.focusByPointer; }

void ReleaseAllKeys() { input.ctrlLeft = input.ctrlRight = input.shiftLeft = false; }

int ButtonsFromState(unsigned state) {
    return ((state & Button1Mask) ? 1 : 0) | ((state & Button3Mask) ? 2 : 0) | ((state & Button2Mask) ? 4 : 0);
}

int ButtonBit(unsigned button) {
    switch (button) {
    case Button1: return 1;
    case Button3: return 2;
    case Button2: return 4;
    default: return 0;
    }
}

void SetHeld(KeySym base, bool down) {
    if (base == XK_Control_L) input.ctrlLeft = down;
    if (base == XK_Control_R) input.ctrlRight = down;
    if (base == XK_Shift_L) input.shiftLeft = down;
}

bool KeyDownIn(const char vector[32], KeyCode code) { return code && (vector[code >> 3] & (1 << (code & 7))); }

void QueueKey(const std::string& code) {
    if (input.keys.size() >= kKeyQueueSize) input.keys.pop_front();
    input.keys.push_back(code);
}

// The key code of a pressed key, "" for a key that gives none. `text` is what
// XLookupString made of the key.
std::string TranslateKey(KeySym sym, unsigned state, const char* text, int textLength) {
    for (const ScanKey& k : kScanKeys)
        if (k.sym == sym) return std::string{'\xFF', static_cast<char>(k.scanCode)};
    switch (sym) {
    case XK_BackSpace: return "\b";
    case XK_Tab:
    case XK_ISO_Left_Tab:
    case XK_KP_Tab: return "\t";
    case XK_Return:
    case XK_KP_Enter: return "\r";
    case XK_Escape: return "\x1b";
    }
    // Only the Control bit counts here: NumLock and CapsLock are other bits of `state`.
    if (state & ControlMask) {
        if (sym >= XK_a && sym <= XK_z) return std::string(1, static_cast<char>(sym - XK_a + 1));
        if (sym >= XK_A && sym <= XK_Z) return std::string(1, static_cast<char>(sym - XK_A + 1));
        return "";
    }
    // Latin-1 keysyms are their own character codes; some layouts give them as Unicode keysyms.
    if ((sym >= 0x20 && sym <= 0x7E) || (sym >= 0xA0 && sym <= 0xFF)) return std::string(1, static_cast<char>(sym));
    if (sym >= 0x10000A0 && sym <= 0x10000FF) return std::string(1, static_cast<char>(sym & 0xFF));
    // The keypad's digits and operators with NumLock on.
    if (textLength == 1 && text[0] >= 0x20 && text[0] < 0x7F) return std::string(1, text[0]);
    return "";
}

void HandleKey(XKeyEvent& key, bool down) {
    KeySym base = XLookupKeysym(&key, 0);
    char text[16];
    KeySym sym = NoSymbol;
    int length = down ? XLookupString(&key, text, sizeof text, &sym, nullptr) : 0;
    std::lock_guard lock(input.mutex);
    SetHeld(base, down);
    if (down) {
        std::string code = TranslateKey(sym, key.state, text, length);
        if (!code.empty()) QueueKey(code);
    }
}

void HandlePointerEvent(XEvent& event) {
    switch (event.type) {
    case ButtonPress:
    case ButtonRelease: {
        const XButtonEvent& b = event.xbutton;
        input.x = b.x;
        input.y = b.y;
        if (event.type == ButtonPress && b.button == Button4) input.wheel++;
        if (event.type == ButtonPress && b.button == Button5) input.wheel--;
        if (event.type == ButtonPress) input.buttons |= ButtonBit(b.button);
        if (event.type == ButtonPress) input.pressedSinceRead |= ButtonBit(b.button);
        else input.buttons &= ~ButtonBit(b.button);
        break;
    }
    case MotionNotify:
        input.x = event.xmotion.x;
        input.y = event.xmotion.y;
        input.buttons = ButtonsFromState(event.xmotion.state);
        break;
    case EnterNotify:
        input.inside = true;
        input.x = event.xcrossing.x;
        input.y = event.xcrossing.y;
        input.buttons = ButtonsFromState(event.xcrossing.state);
        // `focus` is also set when the window has the focus itself; only otherwise does it mean
        // that the focus follows the pointer here.
        if (event.xcrossing.focus && !input.focusExplicit) input.focusByPointer = true;
        break;
    case LeaveNotify:
        input.inside = false;
        // With the focus following the pointer, the keys now go elsewhere and their releases with them.
        if (input.focusByPointer && !input.focusExplicit) ReleaseAllKeys();
        input.focusByPointer = false;
        break;
    }
    if (input.buttons == 0) input.buttonsHidden = false;
}

void HandleFocusEvent(XEvent& event) {
    const XFocusChangeEvent& f = event.xfocus;
    if (event.type == FocusIn) {
        if (f.detail == NotifyPointer) input.focusByPointer = true;
        else input.focusExplicit = true;
        return;
    }
    if (f.detail == NotifyInferior) return;
    input.focusExplicit = input.focusByPointer = false;
    ReleaseAllKeys();
}

}  // namespace

void ResetInput(Display* display) {
    std::lock_guard lock(input.mutex);
    input.open = true;
    input.keys.clear();
    input.ctrlLeftCode = XKeysymToKeycode(display, XK_Control_L);
    input.ctrlRightCode = XKeysymToKeycode(display, XK_Control_R);
    input.shiftLeftCode = XKeysymToKeycode(display, XK_Shift_L);
    ReleaseAllKeys();
    input.inside = input.focusExplicit = input.focusByPointer = false;
    input.x = input.y = input.wheel = input.buttons = 0;
    input.buttonsHidden = false;
    input.serial++;
}

void StopInput() {
    std::lock_guard lock(input.mutex);
    input.open = false;
    input.keys.clear();
    ReleaseAllKeys();
    input.inside = input.focusExplicit = input.focusByPointer = false;
    input.serial++;
    input.changed.notify_all();
}

void PushKeyCode(const std::string& code) {
    std::lock_guard lock(input.mutex);
    QueueKey(code);
    input.serial++;
    input.changed.notify_all();
}

void HandleInputEvent(XEvent& event) {
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        HandleKey(event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case EnterNotify:
    case LeaveNotify: {
        std::lock_guard lock(input.mutex);
        HandlePointerEvent(event);
        break;
    }
    case FocusIn:
    case FocusOut: {
        std::lock_guard lock(input.mutex);
        HandleFocusEvent(event);
        break;
    }
    case KeymapNotify: {
        // Sent on entering or focusing: keys pressed while we were away count as held from now on.
        std::lock_guard lock(input.mutex);
        input.ctrlLeft = KeyDownIn(event.xkeymap.key_vector, input.ctrlLeftCode);
        input.ctrlRight = KeyDownIn(event.xkeymap.key_vector, input.ctrlRightCode);
        input.shiftLeft = KeyDownIn(event.xkeymap.key_vector, input.shiftLeftCode);
        break;
    }
    default: return;
    }
    std::lock_guard lock(input.mutex);
    input.serial++;
    input.changed.notify_all();
}

std::string ReadKey() {
    std::lock_guard lock(input.mutex);
    input.serialSeen = input.serial;
    input.keyReadSinceWait = true;
    if (input.keys.empty()) return "";
    std::string code = input.keys.front();
    input.keys.pop_front();
    return code;
}

std::string WaitKey() {
    std::unique_lock lock(input.mutex);
    input.changed.wait(lock, [] { return !input.keys.empty() || !input.open; });
    if (input.keys.empty()) return "";
    std::string code = input.keys.front();
    input.keys.pop_front();
    return code;
}

bool KeyWaiting() {
    std::lock_guard lock(input.mutex);
    return !input.keys.empty();
}

bool KeyHeld(int scanCode) {
    std::lock_guard lock(input.mutex);
    if (scanCode == kCtrlScanCode) return input.ctrlLeft || input.ctrlRight;
    if (scanCode == kLeftShiftScanCode) return input.shiftLeft;
    return false;
}

MouseState ReadMouse() {
    std::lock_guard lock(input.mutex);
    input.serialSeen = input.serial;
    if (!input.open || !input.inside || !Focused()) {
        input.pressedSinceRead = 0;
        return MouseState{};
    }
    MouseState m;
    m.x = std::clamp(input.x, 0, kScreenWidth - 1);
    m.y = std::clamp(input.y, 0, kScreenHeight - 1);
    m.wheel = input.wheel;
    m.buttons = input.buttonsHidden ? 0 : input.buttons | input.pressedSinceRead;
    input.pressedSinceRead = 0;
    m.clip = 0;
    return m;
}

// A key still queued, for a loop that reads keys, or an event since the last read ends the wait at
// once; a loop that reads no keys is not woken again and again by keys it leaves queued. A held
// button needs no shorter wait: every move and release it makes is an event.
void IdleWait(double seconds) {
    std::unique_lock lock(input.mutex);
    const bool keysRead = std::exchange(input.keyReadSinceWait, false);
    if (!input.open) return;
    seconds = std::min(seconds, kLongestIdleWait);
    if (!(seconds > 0)) return;
    input.changed.wait_for(lock, std::chrono::duration<double>(seconds), [keysRead] {
        return (keysRead && !input.keys.empty()) || input.serial != input.serialSeen || !input.open;
    });
}

void IdleWaitIgnoringKeys(double seconds) {
    {
        std::lock_guard lock(input.mutex);
        input.keys.clear();
    }
    IdleWait(seconds);
}

void BeginKeyOnlyInput() {
    std::lock_guard lock(input.mutex);
    input.keyOnlyDepth++;
}

// The presses made while the field was open are dropped, and one still down stays hidden until
// every button is up.
void EndKeyOnlyInput() {
    std::lock_guard lock(input.mutex);
    if (input.keyOnlyDepth == 0 || --input.keyOnlyDepth > 0) return;
    input.pressedSinceRead = 0;
    input.buttonsHidden = input.buttons != 0;
}
