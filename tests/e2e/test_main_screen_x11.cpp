// The real program's main screen in an X11 window: the chrome read back through the
// UI font, and the licence box reached with the mouse through a pull-down menu.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "tests/e2e/xvfb_session.h"
#include "tests/support/screen_reader.h"

namespace fs = std::filesystem;

namespace {

struct Chrome {
    int x, y;
    std::string text;
    uint32_t fg, bg;
};

class MainScreenX11 : public testing::Test {
protected:
    void SetUp() override {
        temp = NewTempDir("kavel-screen-");
        fs::copy(fs::path(KAVEL_BINARY).parent_path(), fs::path(temp) / "program", fs::copy_options::recursive);
        std::ofstream(fs::path(temp) / "file.bin", std::ios::binary) << "0123456789";
        font = LoadFontFile(std::string(KAVEL_DATA_DIR) + "/system.2bf");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
    }
    // Waits until the window shows `text` at (x, y), or a few seconds have passed.
    bool Shows(XvfbSession& x, const WindowGeometry& g, const Chrome& c) {
        for (int tries = 0; tries < 50; tries++) {
            Screenshot shot;
            if (x.Capture(shot)) {
                last = ReadCells(shot.pixels.data() + g.y * shot.width + g.x, shot.width, c.x, c.y,
                                 static_cast<int>(c.text.size()), c.fg, c.bg, font);
                if (last == c.text) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    std::string temp, last;
    std::vector<uint8_t> font;
};

TEST_F(MainScreenX11, ChromeShowsAndHelpLicenseIsReachedWithTheMouse) {
    XvfbSession x;
    ASSERT_TRUE(x.running());
    int pid = x.Start({temp + "/program/" + fs::path(KAVEL_BINARY).filename().string(), temp + "/file.bin"}, {},
                      temp + "/kavel.log");
    std::string window = x.FindWindow("^Kavel File Analyser", 20);
    ASSERT_FALSE(window.empty());
    WindowGeometry g;
    ASSERT_TRUE(x.Geometry(window, g));

    const Chrome chrome[] = {
        {32, 0, "Data    Blocks    Settings    Help", 0xFF000000, 0xFFA0A0A0},
        {388, 314, "File Seek", 0xFFB4B4B4, 0xFF404040},
        {524, 314, "File Size", 0xFFB4B4B4, 0xFF404040},
        {380, 374, "Block Start", 0xFFB4B4B4, 0xFF484440},
        {450, 432, "Block Size", 0xFFB4B4B4, 0xFF484440},
        {184, 292, "UByte", 0xFFB4B4B4, 0xFF404040},
        {184, 432, "UQWord", 0xFFB4B4B4, 0xFF404040},
    };
    for (const Chrome& c : chrome) EXPECT_TRUE(Shows(x, g, c)) << c.text << " read as " << last;

    // The title highlights under the pointer; the menu opens while the button is down on it,
    // and releasing over an item chooses it.
    ASSERT_TRUE(x.MovePointerInto(window, 280, 8));
    EXPECT_TRUE(Shows(x, g, {264, 0, " Help ", 0xFFFFA028, 0xFF000000})) << last;
    ASSERT_EQ(x.Run({"xdotool", "mousedown", "1"}), 0);
    EXPECT_TRUE(Shows(x, g, {272, 88, "License", 0xFFC8C8C8, 0xFF404040})) << last;
    ASSERT_TRUE(x.MovePointerInto(window, 290, 92));
    ASSERT_EQ(x.Run({"xdotool", "mouseup", "1"}), 0);
    EXPECT_TRUE(Shows(x, g, {100, 128, "the MIT licence. You may use, copy,", 0xFFA0A0A0, 0xFF404040})) << last;

    ASSERT_TRUE(x.Key("Escape"));  // closes the licence box
    ASSERT_TRUE(x.MovePointerInto(window, 320, 200));
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(x.WaitForExit(pid, 10), 0);
    EXPECT_EQ(fs::file_size(fs::path(temp) / "program" / "kavel.cfg"), 334u);
}

}  // namespace
