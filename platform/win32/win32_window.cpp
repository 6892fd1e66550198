// The window on Windows: a thread of its own runs the window's messages and copies the changed
// rows of the frame buffer to the screen as soon as they change, at most one frame per few ms.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"

namespace {

constexpr UINT kQuitMessage = WM_APP + 1;
constexpr UINT kFrameChangedMessage = WM_APP + 2;  // the frame changed: show it now, or after the gap
constexpr int kQueueLimit = 16;
// The least time between two frames shown; a burst of drawing waits for the timer instead.
constexpr auto kFrameGap = std::chrono::milliseconds(4);

struct WindowState {
    uint32_t frame[kScreenWidth * kScreenHeight] = {};
    uint32_t shown[kScreenWidth * kScreenHeight] = {};
    std::mutex frameMutex;  // held from the first LockFrame to the last UnlockFrame
    int lockDepth = 0;
    std::atomic<bool> dirty{true};
    std::atomic<bool> wakeOnUnlock{false};  // the window thread found the frame locked
    std::chrono::steady_clock::time_point lastShown{};

    std::mutex inputMutex;
    std::condition_variable inputChanged;
    std::deque<std::string> keys;
    bool ctrlHeld = false, leftShiftHeld = false;
    bool focused = false, inside = false, tracking = false;
    int mouseX = 0, mouseY = 0, buttons = 0, wheel = 0, wheelRest = 0;
    int pressedSinceRead = 0;  // a click shorter than one poll still shows once as a press
    uint64_t serial = 0, serialSeen = 0;  // input events, and the count at the program's last read
    bool keyReadSinceWait = false;        // the loop resting in the idle wait reads keys
    int keyOnlyDepth = 0;                 // entry fields open
    bool buttonsHidden = false;           // a field's press is still down: reads show no button

    HWND window = nullptr;
    HICON icon = nullptr;
    std::thread thread;
    bool ready = false, failed = false;
};

// Never deleted, so the window's thread can use it for as long as it runs.
WindowState* state = new WindowState;

BITMAPINFO RowsInfo(int rows) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kScreenWidth;
    info.bmiHeader.biHeight = -rows;  // top-down rows, the frame buffer's own layout
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;  // the alpha byte is not shown
    return info;
}

void ShowRows(HDC dc, int first, int count) {
    BITMAPINFO info = RowsInfo(count);
    // The bits passed begin at the first row wanted, so they form a bitmap of just count rows and
    // the source offsets are 0.
    SetDIBitsToDevice(dc, 0, first, kScreenWidth, count, 0, 0, 0, count,
                      state->shown + first * kScreenWidth, &info, DIB_RGB_COLORS);
}

// True when the frame was taken; a locked frame is left for its unlock.
bool Refresh() {
    if (!state->dirty) return true;
    state->wakeOnUnlock = true;
    if (!state->frameMutex.try_lock()) return false;
    state->wakeOnUnlock = false;
    state->dirty = false;
    bool changed[kScreenHeight];
    for (int y = 0; y < kScreenHeight; y++) {
        const size_t at = static_cast<size_t>(y) * kScreenWidth;
        changed[y] = std::memcmp(state->frame + at, state->shown + at, kScreenWidth * 4) != 0;
        if (changed[y]) std::memcpy(state->shown + at, state->frame + at, kScreenWidth * 4);
    }
    state->frameMutex.unlock();
    HDC dc = GetDC(state->window);
    for (int y = 0; y < kScreenHeight;) {
        if (!changed[y]) { y++; continue; }
        int first = y;
        while (y < kScreenHeight && changed[y]) y++;
        ShowRows(dc, first, y - first);
    }
    ReleaseDC(state->window, dc);
    return true;
}

// A change after a rest is shown at once; within the gap after the last frame the timer shows it.
// The timer runs only while a change waits, so that an idle window is not woken.
void ShowChangedFrame(HWND hwnd) {
    const auto now = std::chrono::steady_clock::now();
    if (state->dirty && now - state->lastShown >= kFrameGap && Refresh()) state->lastShown = now;
    if (state->dirty) SetTimer(hwnd, 1, USER_TIMER_MINIMUM, nullptr);
    else KillTimer(hwnd, 1);
}

void PushKey(const std::string& code) {
    {
        std::lock_guard<std::mutex> g(state->inputMutex);
        // A full queue gives up its oldest key: with 16 waiting, the 17th pushes out the first.
        if (state->keys.size() >= kQueueLimit) state->keys.pop_front();
        state->keys.push_back(code);
        state->serial++;
    }
    state->inputChanged.notify_all();
}

bool ScanKey(WPARAM vk, std::string& code) {
    int scan = 0;
    // F1 to F10 have consecutive codes, 59 to 68, so F3 gives 61.
    if (vk >= VK_F1 && vk <= VK_F10) scan = 59 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_HOME: scan = 71; break;
    case VK_UP: scan = 72; break;
    case VK_PRIOR: scan = 73; break;
    case VK_LEFT: scan = 75; break;
    case VK_RIGHT: scan = 77; break;
    case VK_END: scan = 79; break;
    case VK_DOWN: scan = 80; break;
    case VK_NEXT: scan = 81; break;
    case VK_INSERT: scan = 82; break;
    case VK_DELETE: scan = 83; break;
    }
    if (!scan) return false;
    // Special keys are two characters, 0xff and the scan code, which sets them apart from the
    // one-character strings of WM_CHAR. Up, scan code 72, becomes 0xff followed by "H".
    code = std::string("\xff") + static_cast<char>(scan);
    return true;
}

// Called with the input lock held: ends an idle wait.
void MouseChanged() {
    state->serial++;
    state->inputChanged.notify_all();
}

void MouseMessage(LPARAM lp, WPARAM wp) {
    std::lock_guard<std::mutex> g(state->inputMutex);
    state->mouseX = static_cast<short>(LOWORD(lp));
    state->mouseY = static_cast<short>(HIWORD(lp));
    state->inside = state->mouseX >= 0 && state->mouseY >= 0 && state->mouseX < kScreenWidth &&
                    state->mouseY < kScreenHeight;
    state->buttons = ((wp & MK_LBUTTON) ? 1 : 0) | ((wp & MK_RBUTTON) ? 2 : 0) | ((wp & MK_MBUTTON) ? 4 : 0);
    if (state->buttons == 0) state->buttonsHidden = false;
    MouseChanged();
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    std::string code;
    switch (msg) {
    case WM_TIMER:
    case kFrameChangedMessage: ShowChangedFrame(hwnd); return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        ShowRows(dc, 0, kScreenHeight);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_CLOSE: PushKey("\xff" "k"); return 0;
    case WM_SETFOCUS: {
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->focused = true;
        MouseChanged();
        return 0;
    }
    case WM_KILLFOCUS: {
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->focused = false;
        state->ctrlHeld = state->leftShiftHeld = false;
        state->buttons = 0;
        MouseChanged();
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:  // F10 arrives as a system key
        if (msg == WM_SYSKEYDOWN && wp == VK_F4) break;  // Alt+F4 closes the window, through WM_CLOSE
        if (wp == VK_CONTROL) {
            std::lock_guard<std::mutex> g(state->inputMutex);
            state->ctrlHeld = true;
        } else if (wp == VK_SHIFT && ((lp >> 16) & 0xFF) == 0x2A) {
            std::lock_guard<std::mutex> g(state->inputMutex);
            state->leftShiftHeld = true;
        } else if (ScanKey(wp, code)) {
            PushKey(code);
            return 0;
        }
        if (msg == WM_SYSKEYDOWN) return 0;
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        std::lock_guard<std::mutex> g(state->inputMutex);
        if (wp == VK_CONTROL) state->ctrlHeld = false;
        if (wp == VK_SHIFT && ((lp >> 16) & 0xFF) == 0x2A) state->leftShiftHeld = false;
        if (msg == WM_SYSKEYUP) return 0;
        break;
    }
    case WM_CHAR:
        if (wp >= 1 && wp <= 255) PushKey(std::string(1, static_cast<char>(wp)));
        return 0;
    case WM_MOUSEMOVE:
        if (!state->tracking) {
            TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
            state->tracking = TrackMouseEvent(&t);
        }
        MouseMessage(lp, wp);
        return 0;
    case WM_MOUSELEAVE: {
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->tracking = false;
        state->inside = false;
        MouseChanged();
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
        SetCapture(hwnd);
        MouseMessage(lp, wp);
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->pressedSinceRead |= state->buttons;
        return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        MouseMessage(lp, wp);
        if (!(wp & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) ReleaseCapture();
        return 0;
    case WM_MOUSEWHEEL: {
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->wheelRest += GET_WHEEL_DELTA_WPARAM(wp);
        state->wheel += state->wheelRest / WHEEL_DELTA;
        state->wheelRest %= WHEEL_DELTA;
        MouseChanged();
        return 0;
    }
    case kQuitMessage:
        DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void WindowThread() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA wc{};
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = "KavelWindow";
    RegisterClassA(&wc);
    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT r{0, 0, kScreenWidth, kScreenHeight};
    AdjustWindowRect(&r, style, FALSE);
    HWND hwnd = CreateWindowA("KavelWindow", "", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, instance, nullptr);
    {
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->window = hwnd;
        state->ready = true;
        state->failed = hwnd == nullptr;
    }
    state->inputChanged.notify_all();
    if (!hwnd) return;
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    ShowChangedFrame(hwnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace

bool OpenPixelWindow() {
    state->thread = std::thread(WindowThread);
    std::unique_lock<std::mutex> g(state->inputMutex);
    // Waits until the thread has tried to create the window, so state->window is settled before
    // the caller goes on.
    state->inputChanged.wait(g, [] { return state->ready; });
    if (state->failed) {
        g.unlock();
        // The thread returns by itself on failure. Joining it makes a later ClosePixelWindow
        // return at once.
        state->thread.join();
        return false;
    }
    return true;
}

void SetWindowTitle(const std::string& title) { SetWindowTextA(state->window, title.c_str()); }

void SetWindowIcon(const std::vector<uint32_t>& argb64x64) {
    if (argb64x64.size() != 64 * 64 || !state->window) return;
    BITMAPV5HEADER h{};
    h.bV5Size = sizeof h;
    h.bV5Width = 64;
    // A negative height means top-down rows, matching the order of the input.
    h.bV5Height = -64;
    h.bV5Planes = 1;
    h.bV5BitCount = 32;
    h.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HDC dc = GetDC(nullptr);
    HBITMAP colour = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&h), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, dc);
    if (!colour) return;
    // The top byte is forced to 0xFF, which makes each pixel opaque whatever alpha the caller
    // gave.
    for (size_t i = 0; i < argb64x64.size(); i++) static_cast<uint32_t*>(bits)[i] = argb64x64[i] | 0xFF000000;
    HBITMAP mask = CreateBitmap(64, 64, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, colour};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect makes its own copies of both bitmaps, so these must be freed here.
    DeleteObject(colour);
    DeleteObject(mask);
    if (!icon) return;
    SendMessageA(state->window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessageA(state->window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    // The old icon goes only after the window has been given the new one.
    if (state->icon) DestroyIcon(state->icon);
    state->icon = icon;
}

void ClosePixelWindow() {
    // Not joinable when the window was never opened, failed to open or is already closed, so
    // calling again does nothing.
    if (!state->thread.joinable()) return;
    PostMessageA(state->window, kQuitMessage, 0, 0);
    state->thread.join();
    if (state->icon) DestroyIcon(state->icon);
    state->icon = nullptr;
    state->window = nullptr;
}

uint32_t* FrameBuffer() { return state->frame; }

void LockFrame() {
    // Calls nest: only the outermost takes the mutex, and only the matching last UnlockFrame gives
    // it back.
    if (state->lockDepth++ == 0) state->frameMutex.lock();
}

void UnlockFrame() {
    if (state->lockDepth == 0) return;
    if (--state->lockDepth == 0) {
        const bool wasDirty = state->dirty.exchange(true);
        state->frameMutex.unlock();
        const bool awaited = state->wakeOnUnlock.exchange(false);
        if ((!wasDirty || awaited) && state->window) PostMessageA(state->window, kFrameChangedMessage, 0, 0);
    }
}

bool FrameLocked() { return state->lockDepth > 0; }

std::string ReadKey() {
    std::lock_guard<std::mutex> g(state->inputMutex);
    state->serialSeen = state->serial;
    state->keyReadSinceWait = true;
    if (state->keys.empty()) return "";
    std::string key = state->keys.front();
    state->keys.pop_front();
    return key;
}

std::string WaitKey() {
    std::unique_lock<std::mutex> g(state->inputMutex);
    // Mouse and focus events signal the same condition, so the queue is checked again after each
    // wake.
    state->inputChanged.wait(g, [] { return !state->keys.empty(); });
    std::string key = state->keys.front();
    state->keys.pop_front();
    return key;
}

bool KeyWaiting() {
    std::lock_guard<std::mutex> g(state->inputMutex);
    return !state->keys.empty();
}

bool KeyHeld(int scanCode) {
    std::lock_guard<std::mutex> g(state->inputMutex);
    if (scanCode == kCtrlScanCode) return state->ctrlHeld;
    if (scanCode == kLeftShiftScanCode) return state->leftShiftHeld;
    return false;
}

MouseState ReadMouse() {
    std::lock_guard<std::mutex> g(state->inputMutex);
    state->serialSeen = state->serial;
    if (!state->focused || !state->inside) return MouseState{};
    if (state->buttons == 0) state->buttonsHidden = false;
    int buttons = state->buttonsHidden ? 0 : state->buttons | state->pressedSinceRead;
    state->pressedSinceRead = 0;
    return MouseState{state->mouseX, state->mouseY, state->wheel, buttons, 0};
}

// A key still queued, for a loop that reads keys, or an event since the last read ends the wait at
// once; a loop that reads no keys is not woken again and again by keys it leaves queued. A held
// button needs no shorter wait: every move and release it makes is a message.
void IdleWait(double seconds) {
    std::unique_lock<std::mutex> g(state->inputMutex);
    const bool keysRead = state->keyReadSinceWait;
    state->keyReadSinceWait = false;
    const double longest = 0.01;
    if (seconds > longest) seconds = longest;
    if (!(seconds > 0)) return;
    state->inputChanged.wait_for(g, std::chrono::duration<double>(seconds), [keysRead] {
        return (keysRead && !state->keys.empty()) || state->serial != state->serialSeen;
    });
}

void IdleWaitIgnoringKeys(double seconds) {
    {
        std::lock_guard<std::mutex> g(state->inputMutex);
        state->keys.clear();
    }
    IdleWait(seconds);
}

void BeginKeyOnlyInput() {
    std::lock_guard<std::mutex> g(state->inputMutex);
    state->keyOnlyDepth++;
}

// The presses made while the field was open are dropped, and one still down stays hidden until
// every button is up.
void EndKeyOnlyInput() {
    std::lock_guard<std::mutex> g(state->inputMutex);
    if (state->keyOnlyDepth == 0 || --state->keyOnlyDepth > 0) return;
    state->pressedSinceRead = 0;
    state->buttonsHidden = state->buttons != 0;
}
