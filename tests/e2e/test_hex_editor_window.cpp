// The hex editor in the real program and a real X11 window under Xvfb: writing switched on by
// clicking its status icon, hex digits typed, ESC; the file holds the new bytes where they were typed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/xvfb_session.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct TempDir {
    std::string path = NewTempDir("kavel-hex-");
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace

TEST(HexEditorWindow, TypedDigitsReachTheFile) {
    TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    fs::path programDir = fs::path(temp.path) / "program";
    fs::copy(fs::path(KAVEL_BINARY).parent_path(), programDir, fs::copy_options::recursive);
    fs::remove(programDir / "kavel.cfg");  // settings an earlier run left: the defaults hold
    fs::path file = fs::path(temp.path) / "data.bin";
    std::vector<uint8_t> bytes(600);
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 7);
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string log = (fs::path(temp.path) / "kavel.log").string();

    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    int pid = x.Start({(programDir / fs::path(KAVEL_BINARY).filename()).string(), file.string()}, {}, log);
    ASSERT_GT(pid, 0);
    std::string window = x.FindWindow("^Kavel File Analyser", 20);
    ASSERT_FALSE(window.empty());
    Pause(500);
    ASSERT_TRUE(x.MovePointerInto(window, 300, 200));
    ASSERT_TRUE(x.Key("F3"));  // the hex editor, whichever view the default editor names
    Pause(200);

    // A press long enough for a polling loop to see it, on the writing icon.
    ASSERT_TRUE(x.MovePointerInto(window, 617, 288));
    Pause(200);
    ASSERT_EQ(x.Run({"xdotool", "mousedown", "1"}), 0);
    Pause(150);
    ASSERT_EQ(x.Run({"xdotool", "mouseup", "1"}), 0);
    Pause(200);
    ASSERT_TRUE(x.MovePointerInto(window, 300, 200));

    for (const char* key : {"a", "b", "1", "2", "Down", "f", "f", "ctrl+z", "7", "7"}) {
        ASSERT_TRUE(x.Key(key)) << key;
        Pause(60);
    }
    Pause(300);
    ASSERT_TRUE(x.Key("Escape"));
    EXPECT_EQ(x.WaitForExit(pid, 10), 0);

    bytes[0] = 0xAB;
    bytes[1] = 0x12;
    bytes[2 + 16] = 0xFF;  // Down from the third byte, where the cursor went after two bytes
    bytes[599] = 0x77;     // Ctrl+Z: the last byte
    EXPECT_EQ(ReadFile(file), bytes);
}
