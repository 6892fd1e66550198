// The data panel in the real program and a real X11 window under Xvfb: the cursor moved with keys
// in the plain editor onto a known 8-byte value, and the eight panel rows read from a screenshot.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/xvfb_session.h"
#include "tests/support/screen_reader.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kFigureForeground = 0xFF00C800;  // the default "Figure foreground"
constexpr uint32_t kFigureBackground = 0xFF202020;

struct TempDir {
    std::string path = NewTempDir("kavel-panel-");
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

std::string RightAligned(const std::string& text, size_t width) { return std::string(width - text.size(), ' ') + text; }

}  // namespace

TEST(PanelWindow, RowsDecodeTheValueUnderTheCursor) {
    TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    fs::path programDir = fs::path(temp.path) / "program";
    fs::copy(fs::path(KAVEL_BINARY).parent_path(), programDir, fs::copy_options::recursive);
    fs::remove(programDir / "kavel.cfg");  // the default panel slots and the plain editor first

    // Position 166 is row 2, column 5 of the plain editor's first page.
    std::vector<uint8_t> bytes(300);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 7);
    const uint8_t value[8] = {0x9C, 0xFF, 0x12, 0x80, 0x78, 0x56, 0x34, 0x12};
    std::copy(value, value + 8, bytes.begin() + 165);
    fs::path file = fs::path(temp.path) / "data.bin";
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    int pid = x.Start({(programDir / fs::path(KAVEL_BINARY).filename()).string(), file.string()}, {},
                      (fs::path(temp.path) / "kavel.log").string());
    ASSERT_GT(pid, 0);
    std::string window = x.FindWindow("^Kavel File Analyser", 20);
    ASSERT_FALSE(window.empty());
    WindowGeometry g;
    ASSERT_TRUE(x.Geometry(window, g));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_TRUE(x.MovePointerInto(window, 300, 200));
    for (const char* key : {"Down", "Down", "Right", "Right", "Right", "Right", "Right"}) {
        ASSERT_TRUE(x.Key(key)) << key;
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }

    // UByte, UByte (H), UByte (B), UWord, Word, UDWord, DWord, UQWord; all little-endian.
    std::vector<std::string> expected;
    for (const char* t : {"156", "9C", "10011100", "65436", "-100", "2148728732", "-2146238564",
                          "1311768467016449948"})
        expected.push_back(RightAligned(t, 20));
    expected.push_back(RightAligned("165", 16));  // File Seek: the cursor's position, counted from 0

    std::vector<uint8_t> font = LoadFontFile(std::string(KAVEL_DATA_DIR) + "/system.2bf");
    std::vector<std::string> shown;
    for (int tries = 0; tries < 50 && shown != expected; tries++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        Screenshot shot;
        if (!x.Capture(shot)) continue;
        const uint32_t* window00 = shot.pixels.data() + g.y * shot.width + g.x;
        shown.clear();
        for (int i = 1; i <= 8; i++)
            shown.push_back(ReadCells(window00, shot.width, 16, 272 + 20 * i, 20, kFigureForeground,
                                      kFigureBackground, font));
        shown.push_back(ReadCells(window00, shot.width, 360, 332, 16, kFigureForeground, kFigureBackground, font));
    }
    EXPECT_EQ(shown, expected);

    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(x.WaitForExit(pid, 10), 0);
}
