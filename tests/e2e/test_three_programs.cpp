// The Linux x86-64, Linux i386 and Windows programs, built from one source, show the
// same screen for the same file, and each one ends on its window's close button.
// The i386 and Windows programs are tested when KAVEL_I386_BINARY and KAVEL_WIN32_BINARY
// name them (the test script sets both).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/xvfb_session.h"
#include "tests/support/screen_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kMenuBackground = 0xFFA0A0A0;

struct Program {
    std::string name;
    std::string binary;
    bool wine;
};

std::vector<Program> Programs() {
    std::vector<Program> programs = {{"x86-64", KAVEL_BINARY, false}};
    if (const char* p = std::getenv("KAVEL_I386_BINARY"); p && *p) programs.push_back({"i386", p, false});
    if (const char* p = std::getenv("KAVEL_WIN32_BINARY"); p && *p) programs.push_back({"win32", p, true});
    return programs;
}

// The program runs from a copy of its directory, so that its settings file is written there.
std::string CopyProgramDir(const std::string& binary, const std::string& into) {
    fs::path from = fs::path(binary).parent_path();
    fs::create_directories(into);
    for (const auto& entry : fs::directory_iterator(from))
        if (entry.is_regular_file()) fs::copy_file(entry.path(), fs::path(into) / entry.path().filename());
    return (fs::path(into) / fs::path(binary).filename()).string();
}

// The window's 640x480 client area: found by the menu bar's top-left corner, since
// Wine draws a frame of its own around it.
bool FindClientArea(const Screenshot& shot, int& left, int& top) {
    auto at = [&](int x, int y) { return (x < 0 || y < 0) ? 0u : shot.pixels[y * shot.width + x] & 0xFFFFFF; };
    for (int y = 0; y + 480 <= shot.height; y++)
        for (int x = 0; x + 640 <= shot.width; x++) {
            if (at(x, y) != (kMenuBackground & 0xFFFFFF) || at(x - 1, y) == at(x, y) || at(x, y - 1) == at(x, y)) continue;
            bool run = true;
            for (int k = 0; k < 32 && run; k++) run = at(x + k, y) == (kMenuBackground & 0xFFFFFF);
            if (run) {
                left = x;
                top = y;
                return true;
            }
        }
    return false;
}

std::vector<uint32_t> ClientArea(const Screenshot& shot, int left, int top) {
    std::vector<uint32_t> area;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) area.push_back(shot.pixels[(top + y) * shot.width + left + x] & 0xFFFFFF);
    return area;
}

TEST(ThreePrograms, SameScreenForTheSameFileAndTheCloseButtonEndsEach) {
    std::string work = NewTempDir("kavel-three-");
    std::string file = work + "/same.bin";
    std::ofstream(file, std::ios::binary) << "Hello Kavel, three times";
    std::vector<uint8_t> font = LoadFontFile(std::string(KAVEL_DATA_DIR) + "/system.2bf");

    std::vector<uint32_t> reference;
    std::string referenceName;
    for (const Program& p : Programs()) {
        SCOPED_TRACE(p.name);
        XvfbSession x;
        ASSERT_TRUE(x.running());
        std::string binary = CopyProgramDir(p.binary, work + "/" + p.name);
        std::vector<std::string> argv, env;
        if (p.wine) {
            argv = {"wine", binary, "Z:" + file};
            env = {"WINEPREFIX=" + work + "/wine", "WINEDEBUG=-all", "WINEARCH=win32"};
        } else {
            argv = {binary, file};
        }
        int pid = x.Start(argv, env, work + "/" + p.name + ".log");
        ASSERT_GT(pid, 0);
        std::string window = x.FindWindow("^Kavel File Analyser", p.wine ? 90 : 15);
        ASSERT_FALSE(window.empty());
        EXPECT_EQ(x.WindowText(window, "WM_NAME"), "Kavel File Analyser 0.4 - [same.bin] :)");

        Screenshot shot;
        int left = 0, top = 0;
        bool drawn = false;
        for (int tries = 0; tries < 50 && !drawn; tries++) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            drawn = x.Capture(shot) && FindClientArea(shot, left, top) &&
                    ReadCells(shot.pixels.data(), shot.width, left + 32, top, 4, 0xFF000000, kMenuBackground, font) == "Data";
        }
        ASSERT_TRUE(drawn) << "the main screen never appeared";
        std::vector<uint32_t> area = ClientArea(shot, left, top);
        if (reference.empty()) {
            reference = area;
            referenceName = p.name;
        } else {
            // The cursor blinks: a screen caught in the other phase is taken again.
            for (int tries = 0; tries < 30 && area != reference; tries++) {
                std::this_thread::sleep_for(std::chrono::milliseconds(70));
                if (x.Capture(shot) && FindClientArea(shot, left, top)) area = ClientArea(shot, left, top);
            }
            EXPECT_TRUE(area == reference) << "screen differs from the " << referenceName << " program's";
        }

        ASSERT_EQ(x.Run({KAVEL_SEND_CLOSE, window}), 0);
        EXPECT_EQ(x.WaitForExit(pid, 20), 0);
        EXPECT_TRUE(fs::exists(fs::path(binary).parent_path() / "kavel.cfg"));
    }
    std::error_code ignored;
    fs::remove_all(work, ignored);
}

}  // namespace
