// The window and its thread: X events in, the frame rows that changed out as soon as they change,
// at most one frame per few milliseconds.
// The program's thread owns the frame buffer; it reaches the X connection only
// through the requests below, so the connection needs no locking of its own.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/pixel_window.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_window.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The least time between two frames sent: a burst of drawing costs at most this many frames, and
// a change after a rest goes out at once.
constexpr auto kFrameGap = std::chrono::milliseconds(4);
// Only a guard: the unlock that the window thread waits for wakes it.
constexpr int kLockedRetryMs = 30;
constexpr long kEventMask = ExposureMask | KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask |
                            PointerMotionMask | EnterWindowMask | LeaveWindowMask | FocusChangeMask |
                            KeymapStateMask | StructureNotifyMask;

struct Frame {
    uint32_t pixels[kScreenWidth * kScreenHeight] = {};
    std::mutex lock;  // held from the outermost LockFrame to its UnlockFrame
    int lockDepth = 0;  // the program's thread only
    std::atomic<bool> changed{false};
    std::atomic<bool> wakeOnUnlock{false};  // the window thread found the frame locked
};

// What the program's thread asks of the window thread; the asker waits until it is done.
struct Requests {
    std::mutex mutex;
    std::condition_variable applied;
    bool stop = false;
    bool titleChanged = false, iconChanged = false;
    std::string title;
    std::vector<uint32_t> icon;
    uint64_t posted = 0, done = 0;
};

struct WindowSession {
    X11Window x;
    std::thread thread;
    int wake[2] = {-1, -1};  // a byte here wakes the window thread from poll()
};

Frame frame;
Requests requests;
WindowSession* session = nullptr;

void WakeWindowThread() {
    char byte = 1;
    // When the pipe is full a wake-up is pending already, so a failed write loses nothing.
    [[maybe_unused]] ssize_t written = write(session->wake[1], &byte, 1);
}

bool SharedMemoryWanted() {
    const char* value = std::getenv("KAVEL_NO_SHM");
    return !value || !*value || std::strcmp(value, "0") == 0;
}

// A TrueColor visual if the screen has one; else the default visual with a colour cube.
bool ChooseVisual(X11Window& w) {
    w.screen = DefaultScreen(w.display);
    w.visual = DefaultVisual(w.display, w.screen);
    w.depth = DefaultDepth(w.display, w.screen);
    w.colormap = DefaultColormap(w.display, w.screen);
    XVisualInfo info;
    if (w.visual->c_class != TrueColor && XMatchVisualInfo(w.display, w.screen, 24, TrueColor, &info)) {
        w.visual = info.visual;
        w.depth = info.depth;
        w.colormap = XCreateColormap(w.display, RootWindow(w.display, w.screen), w.visual, AllocNone);
        w.ownColormap = true;
    }
    return ChoosePixelFormat(w.display, w.visual, w.depth, w.colormap, w.format);
}

void FreeWindow(X11Window& w) {
    w.image.Destroy();
    FreeIcon(w);
    if (w.gc) XFreeGC(w.display, w.gc);
    if (w.window) XDestroyWindow(w.display, w.window);
    ReleasePixelFormat(w.display, w.colormap, w.format);
    if (w.ownColormap) XFreeColormap(w.display, w.colormap);
    XCloseDisplay(w.display);
    w = X11Window{};
}

bool BuildWindow(X11Window& w) {
    XSetWindowAttributes attributes{};
    attributes.background_pixel = w.format.Pixel(0xFF000000u);
    attributes.border_pixel = 0;
    attributes.colormap = w.colormap;
    attributes.event_mask = kEventMask;
    w.window = XCreateWindow(w.display, RootWindow(w.display, w.screen), 0, 0, kScreenWidth, kScreenHeight, 0,
                             w.depth, InputOutput, w.visual, CWBackPixel | CWBorderPixel | CWColormap | CWEventMask,
                             &attributes);
    if (!w.window) return false;
    w.wmProtocols = XInternAtom(w.display, "WM_PROTOCOLS", False);
    w.wmDeleteWindow = XInternAtom(w.display, "WM_DELETE_WINDOW", False);
    SetWindowProperties(w);
    XGCValues values{};
    values.graphics_exposures = False;
    w.gc = XCreateGC(w.display, w.window, GCGraphicsExposures, &values);
    if (!w.image.Create(w.display, w.visual, w.depth, kScreenWidth, kScreenHeight, SharedMemoryWanted()))
        return false;
    w.shadow.assign(static_cast<size_t>(kScreenWidth) * kScreenHeight, 0);
    w.image.ConvertRows(w.shadow.data(), 0, kScreenHeight, w.format);
    return true;
}

void HandleEvent(X11Window& w, XEvent& event) {
    switch (event.type) {
    case Expose: {
        const XExposeEvent& e = event.xexpose;
        int right = std::min(e.x + e.width, kScreenWidth), bottom = std::min(e.y + e.height, kScreenHeight);
        w.image.Put(w.window, w.gc, e.x, e.y, right - e.x, bottom - e.y);
        if (e.count == 0) w.image.Finish();
        return;
    }
    case ClientMessage:
        if (event.xclient.message_type == w.wmProtocols &&
            static_cast<Atom>(event.xclient.data.l[0]) == w.wmDeleteWindow)
            PushKeyCode("\xFF" "k");
        return;
    case MappingNotify:
        XRefreshKeyboardMapping(&event.xmapping);
        return;
    default:
        HandleInputEvent(event);
    }
}

// Only rows that differ from what the screen shows are sent; a frame found locked is left for
// its unlock, so a half-drawn frame is never shown. True when rows were sent.
bool RefreshScreen(X11Window& w) {
    if (!frame.changed.load()) return false;
    frame.wakeOnUnlock = true;
    std::unique_lock lock(frame.lock, std::try_to_lock);
    if (!lock.owns_lock()) return false;
    frame.wakeOnUnlock = false;
    frame.changed = false;
    bool changedRows[kScreenHeight];
    bool any = false;
    const size_t rowBytes = kScreenWidth * sizeof(uint32_t);
    for (int y = 0; y < kScreenHeight; y++) {
        const uint32_t* src = frame.pixels + y * kScreenWidth;
        uint32_t* dst = w.shadow.data() + y * kScreenWidth;
        changedRows[y] = std::memcmp(src, dst, rowBytes) != 0;
        if (changedRows[y]) std::memcpy(dst, src, rowBytes);
        any = any || changedRows[y];
    }
    lock.unlock();
    if (!any) return false;
    for (int pass = 0; pass < 2; pass++) {
        for (int y = 0; y < kScreenHeight;) {
            if (!changedRows[y]) {
                y++;
                continue;
            }
            int first = y;
            while (y < kScreenHeight && changedRows[y]) y++;
            if (pass == 0) w.image.ConvertRows(w.shadow.data(), first, y - first, w.format);
            else w.image.Put(w.window, w.gc, 0, first, kScreenWidth, y - first);
        }
    }
    w.image.Finish();
    return true;
}

// False when the window is to close.
bool ApplyRequests(X11Window& w) {
    std::unique_lock lock(requests.mutex);
    if (requests.stop) return false;
    if (requests.done == requests.posted) return true;
    uint64_t posted = requests.posted;
    bool title = std::exchange(requests.titleChanged, false);
    bool icon = std::exchange(requests.iconChanged, false);
    std::string titleText = requests.title;
    std::vector<uint32_t> iconPixels = icon ? requests.icon : std::vector<uint32_t>{};
    lock.unlock();
    if (title) ApplyTitle(w, titleText);
    if (icon) ApplyIcon(w, iconPixels);
    XSync(w.display, False);  // so that the asker returns when the server has it
    lock.lock();
    requests.done = posted;
    requests.applied.notify_all();
    return true;
}

int MillisecondsUntil(std::chrono::steady_clock::time_point when) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(when - std::chrono::steady_clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

void RunWindowThread(WindowSession* s) {
    X11Window& w = s->x;
    const int connection = ConnectionNumber(w.display);
    auto lastSent = std::chrono::steady_clock::now() - kFrameGap;
    for (;;) {
        while (XPending(w.display)) {
            XEvent event;
            XNextEvent(w.display, &event);
            HandleEvent(w, event);
        }
        if (!ApplyRequests(w)) break;
        const auto nextAllowed = lastSent + kFrameGap;
        if (frame.changed.load() && std::chrono::steady_clock::now() >= nextAllowed && RefreshScreen(w))
            lastSent = std::chrono::steady_clock::now();
        XFlush(w.display);
        // A round trip above may have queued events that poll() would not see.
        if (XEventsQueued(w.display, QueuedAlready) > 0) continue;
        // With nothing new to show the thread sleeps until an event or a wake-up: the unlock
        // that changes the frame sends one. A change that came too soon after the last frame
        // waits only for the rest of the gap.
        pollfd fds[2] = {{connection, POLLIN, 0}, {s->wake[0], POLLIN, 0}};
        int timeout = -1;
        if (frame.changed.load()) {
            const auto now = std::chrono::steady_clock::now();
            timeout = now < lastSent + kFrameGap ? MillisecondsUntil(lastSent + kFrameGap) : kLockedRetryMs;
        }
        if (poll(fds, 2, timeout) > 0 && (fds[1].revents & POLLIN)) {
            char drain[64];
            while (read(s->wake[0], drain, sizeof drain) > 0) {
            }
        }
    }
    FreeWindow(w);
}

// Asks the window thread to apply what the caller has put into `requests`, and waits.
void PostRequest(std::unique_lock<std::mutex>& lock) {
    uint64_t ticket = ++requests.posted;
    WakeWindowThread();
    requests.applied.wait(lock, [&] { return requests.done >= ticket; });
}

}  // namespace

bool OpenPixelWindow() {
    if (session) return true;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    auto s = std::make_unique<WindowSession>();
    X11Window& w = s->x;
    w.display = display;
    if (!ChooseVisual(w) || !BuildWindow(w) || pipe2(s->wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        FreeWindow(w);
        return false;
    }
    {
        std::lock_guard lock(requests.mutex);
        if (!requests.title.empty()) ApplyTitle(w, requests.title);
        if (!requests.icon.empty()) ApplyIcon(w, requests.icon);
        requests.titleChanged = requests.iconChanged = false;
        requests.stop = false;
        requests.posted = requests.done = 0;
    }
    ResetInput(display);
    XMapWindow(display, w.window);
    XFlush(display);
    frame.changed = true;
    s->thread = std::thread(RunWindowThread, s.get());
    session = s.release();
    return true;
}

void ClosePixelWindow() {
    if (!session) return;
    {
        std::lock_guard lock(requests.mutex);
        requests.stop = true;
    }
    WakeWindowThread();
    session->thread.join();
    StopInput();
    close(session->wake[0]);
    close(session->wake[1]);
    delete session;
    session = nullptr;
}

void SetWindowTitle(const std::string& title) {
    std::unique_lock lock(requests.mutex);
    requests.title = title;
    requests.titleChanged = true;
    if (session) PostRequest(lock);
}

void SetWindowIcon(const std::vector<uint32_t>& argb64x64) {
    std::unique_lock lock(requests.mutex);
    requests.icon = argb64x64;
    requests.iconChanged = true;
    if (session) PostRequest(lock);
}

uint32_t* FrameBuffer() { return frame.pixels; }

void LockFrame() {
    if (frame.lockDepth++ == 0) frame.lock.lock();
}

void UnlockFrame() {
    if (frame.lockDepth == 0) return;
    if (--frame.lockDepth == 0) {
        const bool wasChanged = frame.changed.exchange(true);
        frame.lock.unlock();
        const bool awaited = frame.wakeOnUnlock.exchange(false);
        if ((!wasChanged || awaited) && session) WakeWindowThread();
    }
}

bool FrameLocked() { return frame.lockDepth > 0; }
