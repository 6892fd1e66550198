// The real program in a real X11 window under Xvfb: its title, what the window
// shows on several visuals with and without shared memory, its idle cost in the view
// and in two dialogs after a key they do not use, and its exit on Escape.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <thread>

#include "tests/e2e/xvfb_session.h"
#include "tests/support/screen_reader.h"

namespace fs = std::filesystem;

namespace {

// The menu bar's text, drawn in the UI font, whatever view the file is shown in.
constexpr uint32_t kTextColour = 0xFF000000;
constexpr uint32_t kWorkAreaColour = 0xFFA0A0A0;
constexpr uint32_t kUiFace = 0xFF404040, kUiText = 0xFFC8C8C8, kUiWhite = 0xFFFFFFFF;
const std::string kFileText = "Hello Kavel";
const std::string kMenuBarText = "Data    Blocks    Settings    Help";

struct WindowCase {
    const char* name;
    int depth;
    bool noShm;          // KAVEL_NO_SHM=1
    bool serverApart;    // the server cannot reach our shared memory
    bool sharedMemory;   // the program ends up with a shared-memory image
    int tolerance;       // per channel: how far the visual may move a colour
    bool measureIdle;
};

const WindowCase kCases[] = {
    {"SharedMemory", 24, false, false, true, 0, true},
    {"PutImage", 24, true, false, false, 0, true},
    {"SharedMemoryRefused", 24, false, true, false, 0, false},
    {"Depth16", 16, false, false, true, 10, false},  // 5-6-5 bits through the visual's masks
    {"Depth8", 8, true, false, false, 30, false},    // a colour cube on a PseudoColor visual
};

void PrintTo(const WindowCase& c, std::ostream* out) { *out << c.name; }

struct TempDir {
    std::string path = NewTempDir("kavel-x11-");
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

uint32_t Mix(uint32_t fg, uint32_t bg, int fgParts) {
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t f = (fg >> shift) & 0xFF, b = (bg >> shift) & 0xFF;
        out |= ((f * fgParts + b * (3 - fgParts)) / 3) << shift;
    }
    return out;
}

// A screen of fewer colours reads back like the frame buffer once each pixel near one of
// the text's four colours is given that colour.
void SnapToTextColours(Screenshot& shot, uint32_t fg, uint32_t bg, int tolerance) {
    const uint32_t palette[4] = {bg, Mix(fg, bg, 1), Mix(fg, bg, 2), fg};
    for (uint32_t& p : shot.pixels) {
        int best = -1, bestDistance = 0;
        for (int i = 0; i < 4; i++) {
            int distance = 0, worst = 0;
            for (int shift = 0; shift < 24; shift += 8) {
                int d = std::abs(static_cast<int>((p >> shift) & 0xFF) - static_cast<int>((palette[i] >> shift) & 0xFF));
                distance += d * d;
                worst = std::max(worst, d);
            }
            if (worst <= tolerance && (best < 0 || distance < bestDistance)) {
                best = i;
                bestDistance = distance;
            }
        }
        if (best >= 0) p = palette[best];
    }
}

// The shared-memory image shows as a System V segment among the program's mappings.
bool MapsSharedMemory(int pid) {
    return ReadText("/proc/" + std::to_string(pid) + "/maps").find("/SYSV") != std::string::npos;
}

}  // namespace

class X11WindowTest : public testing::TestWithParam<WindowCase> {};

TEST_P(X11WindowTest, ShowsTheFileAndEndsOnEscape) {
    const WindowCase& c = GetParam();
    TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    // The program writes into its program directory: give it a copy of its own.
    fs::path programDir = fs::path(temp.path) / "program";
    fs::copy(fs::path(KAVEL_BINARY).parent_path(), programDir, fs::copy_options::recursive);
    fs::path file = fs::path(temp.path) / "hello.txt";
    std::ofstream(file, std::ios::binary) << kFileText;
    std::string log = (fs::path(temp.path) / "kavel.log").string();
    std::vector<uint8_t> font = LoadFontFile(std::string(KAVEL_DATA_DIR) + "/system.2bf");
    ASSERT_EQ(font.size(), 8192u);

    XvfbSession x(c.depth, c.serverApart);
    if (c.serverApart && !x.running()) GTEST_SKIP() << "Xvfb cannot start in an IPC namespace of its own here";
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    int pid = x.Start({(programDir / fs::path(KAVEL_BINARY).filename()).string(), file.string()},
                      {std::string("KAVEL_NO_SHM=") + (c.noShm ? "1" : "0")}, log);
    ASSERT_GT(pid, 0);
    std::string window = x.FindWindow("^Kavel File Analyser", 20);
    ASSERT_FALSE(window.empty()) << ReadText(log);

    const std::string title = "Kavel File Analyser 0.4 - [hello.txt] :)";
    EXPECT_EQ(x.WindowText(window, "WM_NAME"), title);
    EXPECT_EQ(x.WindowText(window, "_NET_WM_NAME"), title);
    WindowGeometry g;
    ASSERT_TRUE(x.Geometry(window, g));
    EXPECT_EQ(g.width, 640);
    EXPECT_EQ(g.height, 480);
    ASSERT_TRUE(x.MovePointerInto(window, 320, 240));

    // The first refresh follows the first drawing within a few ticks.
    std::string shown;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
        Screenshot shot;
        ASSERT_TRUE(x.Capture(shot));
        ASSERT_LE(g.x + 640, shot.width);
        ASSERT_LE(g.y + 480, shot.height);
        if (c.tolerance) SnapToTextColours(shot, kTextColour, kWorkAreaColour, c.tolerance);
        const uint32_t* windowPixels = shot.pixels.data() + g.y * shot.width + g.x;
        shown = ReadCells(windowPixels, shot.width, 32, 0, static_cast<int>(kMenuBarText.size()), kTextColour,
                          kWorkAreaColour, font);
        if (shown == kMenuBarText || std::chrono::steady_clock::now() > deadline) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(shown, kMenuBarText);
    EXPECT_EQ(MapsSharedMemory(pid), c.sharedMemory);

    // An idle window rests between events: about 1% of a core; a window that polls every
    // millisecond costs several, and a page that leaves a key unread a whole core.
    auto idleShare = [&](const char* what, int seconds) {
        double before = ProcessCpuSeconds(pid);
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        double share = (ProcessCpuSeconds(pid) - before) / seconds;
        EXPECT_GE(before, 0) << what;
        std::cout << what << " CPU: " << 100 * share << "% of one core\n";
        return share;
    };
    // The pointer comes to rest first: a menu title takes a press only once it is highlighted.
    auto click = [&](int cx, int cy) {
        if (x.Run({"xdotool", "mousemove", "--window", window, std::to_string(cx), std::to_string(cy)}) != 0)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return x.Run({"xdotool", "click", "1"}) == 0;
    };
    // The dialog is up once its line shows in the UI colours.
    auto shows = [&](int cx, int cy, const std::string& text, uint32_t fg) {
        for (int tries = 0; tries < 50; tries++) {
            Screenshot shot;
            if (!x.Capture(shot)) return false;
            const uint32_t* windowPixels = shot.pixels.data() + g.y * shot.width + g.x;
            if (ReadCells(windowPixels, shot.width, cx, cy, static_cast<int>(text.size()), fg, kUiFace, font) == text)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    };
    if (c.measureIdle) {
        const double share = idleShare("idle", 10);
        RecordProperty("idle_cpu_percent", std::to_string(100 * share));
        EXPECT_LT(share, 0.03);

        // Writing on, a backup made, and its icon again: the backup dialog.
        ASSERT_TRUE(click(617, 288));
        ASSERT_TRUE(click(557, 288));
        ASSERT_TRUE(click(557, 288));
        ASSERT_TRUE(shows(128, 112, "What would you like to do with the current backup?", kUiWhite));
        ASSERT_TRUE(x.Key("x"));
        EXPECT_LT(idleShare("backup dialog after a key", 3), 0.03);
        ASSERT_TRUE(click(430, 170));  // Cancel

        ASSERT_TRUE(click(180, 8));    // Settings
        ASSERT_TRUE(click(190, 30));   // Seek base and offset
        ASSERT_TRUE(shows(224, 80, "SET SEEK BASE AND OFFSET", kUiText));
        ASSERT_TRUE(x.Key("x"));
        EXPECT_LT(idleShare("seek base dialog after a key", 3), 0.03);
        ASSERT_TRUE(click(360, 180));  // Cancel
        ASSERT_TRUE(x.MovePointerInto(window, 320, 240));
    }

    ASSERT_TRUE(x.Key("Escape"));
    if (c.measureIdle) ASSERT_TRUE(x.Key("y"));  // the backup is still pending
    EXPECT_EQ(x.WaitForExit(pid, 10), 0) << ReadText(log);
}

INSTANTIATE_TEST_SUITE_P(Visuals, X11WindowTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WindowCase>& info) { return info.param.name; });
