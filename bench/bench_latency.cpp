// How soon the real program's window shows its answer to a key or a click: events sent through
// XTest, then the window's image read again and again until its first changed pixel. A minimal X11
// client that redraws on each key and click is measured the same way in the same run. Every
// program runs under an X server of its own, and the samples of one row take turns between them.
// Usage: bench_latency PROGRAM_DIR FILE [OTHER_PROGRAM_DIR] [SAMPLES]
//   PROGRAM_DIR holds kavel and its data files; OTHER_PROGRAM_DIR, when given, another build of it.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWidth = 640, kHeight = 480;
// The view's cursor blinks every 0.2 s: a sample starts just after a blink, so no blink falls
// inside it, and the pixels that blink are left out of its comparison as well.
constexpr int kBlinkWatchMs = 260;
// The event follows a blink after a random 10-50 ms: past the short gap in which a window sends no
// other frame, as a key typed at a random moment almost always is, and at a random phase of any
// clock the program may keep, yet far from the next blink.
double AfterBlinkMs() { return 10 + 40 * (std::rand() / (RAND_MAX + 1.0)); }
constexpr double kGiveUpMs = 1000;

void SleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }
double MsSince(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

// The minimal client: a window that fills a square in a new colour on each key or button press.
[[noreturn]] void RunReferenceClient(const std::string& display) {
    Display* d = XOpenDisplay(display.c_str());
    if (!d) _exit(1);
    const int screen = DefaultScreen(d);
    Window w = XCreateSimpleWindow(d, RootWindow(d, screen), 0, 0, kWidth, kHeight, 0, BlackPixel(d, screen),
                                   BlackPixel(d, screen));
    XStoreName(d, w, "Reference");
    XSelectInput(d, w, KeyPressMask | ButtonPressMask | ExposureMask);
    XMapWindow(d, w);
    GC gc = XCreateGC(d, w, 0, nullptr);
    unsigned long colour = 0x204080;
    for (;;) {
        XEvent e;
        XNextEvent(d, &e);
        if (e.type != KeyPress && e.type != ButtonPress) continue;
        colour ^= 0xFFFFFF;
        XSetForeground(d, gc, colour);
        XFillRectangle(d, w, gc, 100, 100, 64, 64);
        XFlush(d);
    }
}

using Image = std::vector<uint32_t>;
using Mask = std::vector<uint8_t>;  // 1: left out of the comparison

// One program on its server: the bench's own connection to that server, the program's window and
// the image of it that the polls read.
class Target {
public:
    Target(std::string name, const std::vector<std::string>& argv, bool reference) : name_(std::move(name)) {
        if (server_.display.empty()) return;
        pid_ = reference ? fork() : Spawn(argv, server_.display);
        if (reference && pid_ == 0) {
            setpgid(0, 0);
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            RunReferenceClient(server_.display);
        }
        display_ = XOpenDisplay(server_.display.c_str());
        if (!display_) return;
        int a, b, c, dd;
        if (!XTestQueryExtension(display_, &a, &b, &c, &dd)) return;
        window_ = FindWindow(reference ? "Reference" : "Kavel", 20);
        if (!window_) return;
        XWindowAttributes attributes;
        XGetWindowAttributes(display_, window_, &attributes);
        Window child;
        XTranslateCoordinates(display_, window_, RootWindow(display_, DefaultScreen(display_)), 0, 0, &originX_,
                              &originY_, &child);
        CreateImage(attributes);
        ok_ = image_ != nullptr;
    }
    ~Target() {
        if (image_) {
            if (shared_) XShmDetach(display_, &segment_);
            XDestroyImage(image_);
            if (shared_) shmdt(segment_.shmaddr);
        }
        if (display_) XCloseDisplay(display_);
        Stop(pid_);
    }

    bool ok() const { return ok_; }
    const std::string& name() const { return name_; }

    Image Grab() {
        if (shared_) {
            XShmGetImage(display_, window_, image_, 0, 0, AllPlanes);
        } else {
            XDestroyImage(image_);
            image_ = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        }
        Image pixels(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; y++)
            std::memcpy(&pixels[static_cast<size_t>(y) * kWidth], image_->data + y * image_->bytes_per_line,
                        kWidth * 4);
        return pixels;
    }

    void MovePointer(int x, int y) {
        XTestFakeMotionEvent(display_, DefaultScreen(display_), originX_ + x, originY_ + y, CurrentTime);
        XSync(display_, False);
    }
    void Key(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(display_, sym);
        XTestFakeKeyEvent(display_, code, True, CurrentTime);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XFlush(display_);
    }
    void Button(bool down) {
        XTestFakeButtonEvent(display_, 1, down ? True : False, CurrentTime);
        XFlush(display_);
    }
    // The pointer rests first: a menu title takes a press only once it is highlighted.
    void Click(int x, int y) {
        MovePointer(x, y);
        SleepMs(30);
        Button(true);
        SleepMs(30);
        Button(false);
    }

    std::vector<double> samples;

private:
    Window FindWindow(const char* prefix, double seconds) {
        const auto start = Clock::now();
        while (MsSince(start) < seconds * 1000) {
            Window root = RootWindow(display_, DefaultScreen(display_)), parent, *children = nullptr;
            unsigned count = 0;
            Window found = 0;
            if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
                for (unsigned i = 0; i < count && !found; i++) {
                    char* title = nullptr;
                    XWindowAttributes a;
                    if (XFetchName(display_, children[i], &title) && title &&
                        std::strncmp(title, prefix, std::strlen(prefix)) == 0 &&
                        XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
                        found = children[i];
                    if (title) XFree(title);
                }
                if (children) XFree(children);
            }
            if (found) return found;
            SleepMs(50);
        }
        return 0;
    }

    void CreateImage(const XWindowAttributes& a) {
        if (a.depth == 24 && XShmQueryExtension(display_)) {
            image_ = XShmCreateImage(display_, a.visual, a.depth, ZPixmap, nullptr, &segment_, kWidth, kHeight);
            if (image_ && image_->bits_per_pixel == 32) {
                segment_.shmid = shmget(IPC_PRIVATE, image_->bytes_per_line * kHeight, IPC_CREAT | 0600);
                segment_.shmaddr = image_->data = static_cast<char*>(shmat(segment_.shmid, nullptr, 0));
                segment_.readOnly = False;
                shared_ = segment_.shmaddr != reinterpret_cast<char*>(-1) && XShmAttach(display_, &segment_);
                XSync(display_, False);
                shmctl(segment_.shmid, IPC_RMID, nullptr);
                if (shared_) return;
            }
            if (image_) XDestroyImage(image_);
            image_ = nullptr;
        }
        image_ = XGetImage(display_, window_, 0, 0, kWidth, kHeight, AllPlanes, ZPixmap);
        if (image_ && image_->bits_per_pixel != 32) {
            XDestroyImage(image_);
            image_ = nullptr;
        }
    }

    std::string name_;
    XServer server_;
    int pid_ = 0;
    Display* display_ = nullptr;
    Window window_ = 0;
    int originX_ = 0, originY_ = 0;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    bool ok_ = false;
};

bool Differs(const Image& a, const Image& b, const Mask& mask, int top = 0, int bottom = kHeight) {
    for (size_t i = static_cast<size_t>(top) * kWidth; i < static_cast<size_t>(bottom) * kWidth; i++)
        if (!mask[i] && (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) return true;
    return false;
}

// Marks in the mask the pixels in which two images differ.
void MarkChanges(const Image& a, const Image& b, Mask& mask) {
    for (size_t i = 0; i < a.size(); i++)
        if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) mask[i] = 1;
}

// Waits up to `ms` for the window to change by itself (a blink). The pixels that changed join the
// mask, also those of a blink that takes a second frame, and `base` becomes the window as it is then.
void AwaitBlink(Target& t, Image& base, Mask& mask, int ms) {
    base = t.Grab();
    const auto start = Clock::now();
    while (MsSince(start) < ms) {
        Image now = t.Grab();
        if (Differs(base, now, mask)) {
            MarkChanges(base, now, mask);
            SleepMs(AfterBlinkMs());
            base = t.Grab();
            MarkChanges(now, base, mask);
            return;
        }
        SleepMs(1);
    }
}

// The time from `send` until the window differs from `base` outside the mask; kGiveUpMs if never.
double TimeToChange(Target& t, const std::function<void()>& send, int blinkWatchMs) {
    Image base;
    Mask mask(static_cast<size_t>(kWidth) * kHeight, 0);
    AwaitBlink(t, base, mask, blinkWatchMs);
    const auto start = Clock::now();
    send();
    while (MsSince(start) < kGiveUpMs) {
        if (Differs(base, t.Grab(), mask)) return MsSince(start);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return kGiveUpMs;
}

// Time for the program to finish drawing what the last event asked for.
void Settle(int ms = 60) { SleepMs(ms); }

struct Figures {
    double median = 0, p90 = 0;
};

Figures Summarise(std::vector<double> samples) {
    Figures f;
    if (samples.empty()) return f;
    std::sort(samples.begin(), samples.end());
    f.median = samples.size() % 2 ? samples[samples.size() / 2]
                                  : (samples[samples.size() / 2 - 1] + samples[samples.size() / 2]) / 2;
    f.p90 = samples[std::min(samples.size() - 1, static_cast<size_t>(0.9 * static_cast<double>(samples.size())))];
    return f;
}

void Report(const char* row, const std::vector<Target*>& targets) {
    std::printf("%-28s", row);
    const Figures first = Summarise(targets.front()->samples);
    for (Target* t : targets) {
        const Figures f = Summarise(t->samples);
        std::printf(" | %s %5.1f / %5.1f ms", t->name().c_str(), f.median, f.p90);
        if (t != targets.front() && first.median > 0) std::printf(" (%4.1f x)", f.median / first.median);
        t->samples.clear();
    }
    std::printf("\n");
    std::fflush(stdout);
}

// One row: its samples take turns between the targets. The reference client, first in the list,
// answers the row's event with a key or a click of its own.
struct Action {
    const char* row;
    bool click;                            // the reference is clicked, not sent a key
    std::function<void(Target&)> enter;    // once, before the first sample
    std::function<void(Target&)> act;      // the timed event
    std::function<void(Target&)> after;    // puts things back for the next sample
    std::function<void(Target&)> leave;    // once, after the last sample
};

void RunRow(const Action& a, const std::vector<Target*>& targets, int samples) {
    Target* reference = targets.front();
    for (Target* t : targets)
        if (t != reference && a.enter) a.enter(*t);
    Settle(300);
    for (int i = 0; i < samples; i++)
        for (Target* t : targets) {
            if (t == reference) {
                t->samples.push_back(TimeToChange(*t, [&] { a.click ? t->Button(true) : t->Key(XK_Right); }, 30));
                if (a.click) t->Button(false);
            } else {
                t->samples.push_back(TimeToChange(*t, [&] { a.act(*t); }, kBlinkWatchMs));
                if (a.after) a.after(*t);
            }
            Settle();
        }
    for (Target* t : targets)
        if (t != reference && a.leave) a.leave(*t);
    Report(a.row, targets);
}

// ESC on the composition analysis page, timed until the work area shows the view again.
void RunEscapeRow(const std::vector<Target*>& targets, int samples) {
    for (int i = 0; i < samples; i++)
        for (Target* t : targets) {
            t->MovePointer(600, 200);
            Settle(100);
            Image view;
            Mask mask(static_cast<size_t>(kWidth) * kHeight, 0);
            AwaitBlink(*t, view, mask, kBlinkWatchMs);
            const Image before = view;
            AwaitBlink(*t, view, mask, kBlinkWatchMs);  // both phases of the cursor are left out
            t->Click(40, 8);                             // Data
            Settle(80);
            t->Click(60, 150);                           // File composition analysis
            SleepMs(250);
            const auto start = Clock::now();
            t->Key(XK_Escape);
            double took = kGiveUpMs;
            while (MsSince(start) < kGiveUpMs) {
                if (!Differs(before, t->Grab(), mask, 16, 272)) {
                    took = MsSince(start);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            t->samples.push_back(took);
            Settle(100);
        }
    Report("ESC in composition analysis", targets);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR FILE [OTHER_PROGRAM_DIR] [SAMPLES]\n", argv[0]);
        return 2;
    }
    const std::string file = fs::absolute(argv[2]).string();
    const std::string other = argc > 3 ? argv[3] : "";
    const int samples = argc > 4 ? std::max(1, std::atoi(argv[4])) : 34;
    char pattern[] = "/tmp/kavel-latency-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path temp = pattern;
    // Each build gets a program directory of its own: the program writes its settings there.
    auto program = [&](const std::string& dir, const char* copy) {
        fs::copy(dir, temp / copy, fs::copy_options::recursive);
        return std::vector<std::string>{(temp / copy / "kavel").string(), file};
    };

    std::vector<std::unique_ptr<Target>> owned;
    owned.push_back(std::make_unique<Target>("reference", std::vector<std::string>{}, true));
    owned.push_back(std::make_unique<Target>("kavel", program(argv[1], "program"), false));
    if (!other.empty()) owned.push_back(std::make_unique<Target>("other", program(other, "other"), false));
    for (auto& t : owned)
        if (!t->ok()) {
            std::fprintf(stderr, "%s: the window did not come up or cannot be read\n", t->name().c_str());
            owned.clear();
            fs::remove_all(temp);
            return 1;
        }
    Target& reference = *owned[0];
    std::vector<Target*> programs;  // without the reference
    for (size_t i = 1; i < owned.size(); i++) programs.push_back(owned[i].get());

    std::printf("latency, median / p90 of %d samples: event sent until the window's first changed pixel;\n"
                "the reference client redraws on each key or click; (n x): median over the reference's\n",
                samples);
    // No window manager: the keyboard focus follows the pointer.
    reference.MovePointer(320, 240);
    std::vector<Target*> all;
    for (auto& t : owned) all.push_back(t.get());
    auto hexView = [](Target& t) {
        t.MovePointer(600, 200);
        t.Key(XK_F3);
    };
    RunRow({"Right, hex view", false, hexView, [](Target& t) { t.Key(XK_Right); }, nullptr, nullptr}, all, samples);
    RunRow({"PgDn, hex view", false, hexView, [](Target& t) { t.Key(XK_Next); }, nullptr, nullptr}, all, samples);
    RunRow({"F2, hex to plain", false, hexView, [](Target& t) { t.Key(XK_F2); },
            [](Target& t) {
                Settle();
                t.Key(XK_F3);
            },
            nullptr},
           all, samples);
    RunRow({"mouse press on \"Data\"", true, [](Target& t) { t.MovePointer(40, 8); },
            [](Target& t) { t.Button(true); },
            [](Target& t) {
                Settle(30);
                t.Button(false);
                Settle(30);
                t.Key(XK_Escape);
            },
            nullptr},
           all, samples);
    RunRow({"digit in File Seek", false, [](Target& t) { t.Click(420, 340); }, [](Target& t) { t.Key(XK_5); },
            [](Target& t) {
                Settle(30);
                t.Key(XK_BackSpace);
            },
            [](Target& t) {
                t.Key(XK_Escape);
                Settle(100);
            }},
           all, samples);
    RunEscapeRow(programs, samples);

    owned.clear();
    fs::remove_all(temp);
    return 0;
}
