// The CPU time of the real program left open and untouched, under an X server of its own: in the
// view, then in each dialog, box and page after one key press it does not use, and with a mouse
// button held down.
// Usage: bench_idle PROGRAM_DIR FILE [SECONDS]   (PROGRAM_DIR holds kavel and its data files;
// SECONDS for the view, a quarter of it for each of the others)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_common.h"

namespace fs = std::filesystem;

namespace {

// User plus system time of a running process, from /proc; -1 when it cannot be read.
double CpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The process name stands in parentheses and may itself hold spaces or a ')', so the fields
    // are counted from the last one.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double ticks = 0;
    // The first field after the name is number 3; 14 and 15 are user and system time in clock
    // ticks. At 100 ticks a second, 30 and 20 make 0.5 s.
    for (int i = 3; i <= 15 && fields >> field; i++)
        if (i == 14 || i == 15) ticks += std::stod(field);
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR FILE [SECONDS]\n", argv[0]);
        return 2;
    }
    const double seconds = argc > 3 ? std::atof(argv[3]) : 20;
    char pattern[] = "/tmp/kavel-idle-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const fs::path temp = pattern;
    fs::copy(argv[1], temp / "program", fs::copy_options::recursive);

    const XServer server;
    if (server.display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    const std::string& display = server.display;

    const int program = Spawn({(temp / "program" / "kavel").string(), fs::absolute(argv[2]).string()}, display);
    const std::string wait = "DISPLAY=" + display + " timeout 20 xdotool search --sync --name '^Kavel' >/dev/null 2>&1";
    const bool shown = std::system(wait.c_str()) == 0;
    std::this_thread::sleep_for(std::chrono::seconds(1));  // past the first drawing
    bool readable = true;
    auto measure = [&](const char* row, double span) {
        const double before = CpuSeconds(program);
        std::this_thread::sleep_for(std::chrono::duration<double>(span));
        const double after = CpuSeconds(program);
        readable = readable && before >= 0 && after >= 0;
        std::printf("%-34s %7.3f s CPU in %.0f s: %5.2f %% of a core\n", row, after - before, span,
                    100 * (after - before) / span);
        std::fflush(stdout);
    };
    // No window manager: the window sits at the screen's corner and the focus follows the pointer.
    auto xdo = [&](const std::string& args) {
        std::system(("DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1").c_str());
    };
    auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    // The pointer rests before the press: a menu title takes a press only once it is highlighted.
    auto click = [&](int x, int y) {
        xdo("mousemove " + std::to_string(x) + " " + std::to_string(y));
        pause();
        xdo("click 1");
        pause();
    };
    auto key = [&](const char* name) {
        xdo(std::string("key ") + name);
        pause();
    };

    if (shown) {
        xdo("mousemove 600 200");
        measure("idle window", seconds);
        const double span = seconds / 4;
        // Each page: how it opens, then the unused key, then how it closes.
        struct Page {
            const char* row;
            std::function<void()> open, close;
            const char* unusedKey = "x";
        };
        const Page pages[] = {
            {"menu after a key", [&] { click(40, 8); }, [&] { key("Escape"); }},
            {"about box after a key", [&] { click(276, 8), click(280, 110); }, [&] { key("Return"); }},
            {"licence box after a key", [&] { click(276, 8), click(280, 90); }, [&] { key("Return"); }},
            {"seek base dialog after a key", [&] { click(180, 8), click(190, 30); }, [&] { click(360, 180); }},
            {"colour setup after a key", [&] { click(180, 8), click(190, 110); }, [&] { key("Escape"); }},
            {"help after a key", [&] { key("F1"); }, [&] { key("Escape"); }},
            {"search dialog after a key", [&] { key("F7"); }, [&] { key("Escape"); }, "F10"},
            {"File Seek field after a key", [&] { click(420, 340); }, [&] { key("Escape"); }},
            {"composition analysis after a key",
             [&] {
                 click(40, 8), click(60, 150);
                 std::this_thread::sleep_for(std::chrono::seconds(3));  // counted to the end
             },
             [&] { key("Escape"); }},
            {"backup dialog after a key", [&] { click(617, 288), click(557, 288), click(557, 288); },
             [&] { click(430, 170); }},
        };
        for (const Page& p : pages) {
            p.open();
            key(p.unusedKey);
            measure(p.row, span);
            p.close();
            xdo("mousemove 600 200");
            pause();
        }
        xdo("mousemove 300 100 mousedown 1");
        pause();
        measure("mouse button held in the view", span);
        xdo("mouseup 1");
    }
    Stop(program);
    fs::remove_all(temp);
    if (!shown || !readable) {
        std::fprintf(stderr, "the program's window did not come up or its CPU time could not be read\n");
        return 1;
    }
    return 0;
}
