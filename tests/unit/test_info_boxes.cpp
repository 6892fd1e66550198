/*
 * Drives the licence and about boxes with scripted keys and mouse states, then reads text and
 * pixels back from the frame buffer. Input has to be queued before a box is called, because the
 * call returns only when the box closes. If the script runs out first, a HeadlessScriptEnd
 * exception leaves the box, and that is how the tests recognise a box that stayed open. What a box
 * drew is still in the frame buffer after it closes, so texts and icon are checked afterwards.
 */
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "app/command_dispatch.h"
#include "shell/dialog_widgets.h"
#include "shell/info_boxes.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kFace = 0xFF404040, kWhite = 0xFFFFFFFF, kGreen = 0xFF80C880, kGrey = 0xFFA0A0A0;
constexpr uint32_t kBlack = 0xFF000000;
// Four different colours, so a mirrored or flipped icon would fail. They have no alpha byte; the
// checks add it with kBlack, so 0x102030 is expected on screen as 0xFF102030.
constexpr uint32_t kTopLeft = 0x102030, kTopRight = 0x405060, kBottomLeft = 0x708090, kBottomRight = 0xA0B0C0;

// kicon.tga as the artwork script writes it: 18-byte header, blue-green-red pixels, top row first.
std::vector<uint8_t> ProgramIcon(int width, int height, size_t keepBytes = SIZE_MAX) {
    std::vector<uint8_t> b(18, 0);
    b[2] = 2;
    // Width and height are stored low byte first: 150 becomes 0x96, 0x00.
    b[12] = static_cast<uint8_t>(width);
    b[13] = static_cast<uint8_t>(width >> 8);
    b[14] = static_cast<uint8_t>(height);
    b[15] = static_cast<uint8_t>(height >> 8);
    b[16] = 24;
    // This descriptor bit puts the origin at the top left, so the first row written is the top
    // one.
    b[17] = 0x20;
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++) {
            uint32_t c = 0x111111;
            if (j == 0 && i == 0) c = kTopLeft;
            if (j == 0 && i == width - 1) c = kTopRight;
            if (j == height - 1 && i == 0) c = kBottomLeft;
            if (j == height - 1 && i == width - 1) c = kBottomRight;
            // The low byte goes first, which gives the blue, green, red order: 0x102030 is written
            // as 30 20 10.
            b.push_back(static_cast<uint8_t>(c));
            b.push_back(static_cast<uint8_t>(c >> 8));
            b.push_back(static_cast<uint8_t>(c >> 16));
        }
    // Cuts the file short to imitate a damaged one. The default SIZE_MAX is never below the size,
    // so it keeps the whole file.
    if (keepBytes < b.size()) b.resize(keepBytes);
    return b;
}

class InfoBoxTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    // False when the box was still open when the scripted input ran out.
    static bool Closes(const std::function<void()>& box) {
        // Only the end of the script counts as "still open"; another exception passes through and
        // fails the test.
        try {
            box();
            return true;
        } catch (const HeadlessScriptEnd&) {
            return false;
        }
    }
};

// The button's left and right edges differ between the boxes, so the click positions are worked
// out from them: for the licence box x 440 is a hit, while 434 and 550 are misses.
struct Box {
    const char* name;
    void (*show)();
    int buttonX, buttonRight;
};
const Box kBoxes[] = {{"licence", ShowLicenseBox, 436, 548}, {"about", ShowAboutBox, 500, 548}};

TEST_F(InfoBoxTest, CloseOnTheirButtonEnterOrEscOnly) {
    // A case with closes == false passes when its input is used up and the box still waits. The
    // "other keys" string ends in a two-byte code, 0xFF and k, so extended keys are covered as
    // well.
    struct Case {
        const char* what;
        std::function<void(const Box&)> input;
        bool closes;
    } cases[] = {
        {"Enter", [](const Box&) { HeadlessKeys("\r"); }, true},
        {"ESC", [](const Box&) { HeadlessKeys("\x1b"); }, true},
        {"other keys", [](const Box&) { HeadlessKeys("a \x08\xffk"); }, false},
        {"click on the button",
         [](const Box& b) {
             HeadlessMouse(b.buttonX + 4, 220, 1);
             HeadlessMouse(b.buttonX + 4, 220, 1);  // still held: the box waits for the release
             HeadlessMouse(b.buttonX + 4, 220, 0);
         },
         true},
        {"click beside it",
         [](const Box& b) {
             HeadlessMouse(b.buttonRight + 2, 220, 1);
             HeadlessMouse(b.buttonX - 2, 220, 1);
         },
         false},
        {"right button on it", [](const Box& b) { HeadlessMouse(b.buttonX + 4, 220, 2); }, false},
    };
    for (const Box& box : kBoxes)
        for (const Case& c : cases) {
            HeadlessReset();
            c.input(box);
            EXPECT_EQ(Closes(box.show), c.closes) << box.name << ": " << c.what;
            if (c.closes) {
                // An empty script shows that the box also took the release and did not close on
                // the press. This is checked for closing cases only, since in the others the
                // exception breaks off the box before its own clean-up.
                EXPECT_EQ(HeadlessPendingSteps(), 0u) << box.name << ": " << c.what;
                EXPECT_EQ(buttonCount, 0);
            }
        }
}

TEST_F(InfoBoxTest, LicenceAndAboutTextsThroughTheHelpMenu) {
    // Queued first, because RunMenuCommand returns only after the box has been closed.
    HeadlessKeys("\x1b");
    ASSERT_TRUE(RunMenuCommand(43));
    EXPECT_EQ(ScreenText(92, 48, 24, kWhite, kFace), "Kavel File Analyser v0.4");
    const std::string platformLine =
        std::string(PlatformName()) == "Windows" ? "You are running the Windows port" : "For GNU/Linux";
    EXPECT_EQ(ScreenText(92, 64, static_cast<int>(platformLine.size()), kGreen, kFace), platformLine);
    EXPECT_EQ(ScreenText(92, 112, 35, kGrey, kFace), "This program is free software under");
    EXPECT_EQ(ScreenText(100, 128, 35, kGrey, kFace), "the MIT licence. You may use, copy,");
    EXPECT_EQ(ScreenText(100, 176, 33, kGrey, kFace), "There is no warranty of any kind.");
    EXPECT_EQ(ScreenText(92, 228, 34, kWhite, kFace), "Copyright (c) the Kavel developers");
    // The caption starts 16 pixels inside the button: 436 + 16 = 452, and ten cells of 8 pixels
    // leave another 16 before 548.
    EXPECT_EQ(ScreenText(452, 218, 10, kBlack, 0xFF808080), "Understood");

    HeadlessKeys("\x1b");
    ASSERT_TRUE(RunMenuCommand(44));
    EXPECT_EQ(ScreenText(92, 48, 24, kWhite, kFace), "Kavel File Analyser v0.4");
    EXPECT_EQ(ScreenText(92, 112, 2, kGrey, kFace), "\xDE ") << "the verse opens with CHR(222)";
    EXPECT_EQ(ScreenText(100, 160, 28, kGrey, kFace), "this tool was made for you.\xDF");
    EXPECT_EQ(ScreenText(92, 228, 34, kWhite, kFace), "Copyright (c) the Kavel developers");
    EXPECT_EQ(ScreenText(516, 218, 2, kBlack, 0xFF808080), "OK");
}

TEST_F(InfoBoxTest, IconCornersComeFromKiconTga) {
    struct Case {
        const char* what;
        std::vector<uint8_t> file;  // empty: no kicon.tga
        uint32_t topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {"whole icon", ProgramIcon(150, 150), kTopLeft, kTopRight, kBottomLeft, kBottomRight},
        {"missing file", {}, 0, 0, 0, 0},
        {"first half only", ProgramIcon(150, 150, 18 + 75 * 150 * 3), kTopLeft, kTopRight, 0, 0},
        {"header only", ProgramIcon(150, 150, 18), 0, 0, 0, 0},
        {"other size", ProgramIcon(100, 100), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        // The directory is shared by the cases, so the icon of the one before has to go or
        // "missing file" would find it.
        std::filesystem::remove(dir / "kicon.tga");
        if (!c.file.empty()) WriteBytes(dir / "kicon.tga", c.file);
        // A fill that is neither black nor an icon colour: where black is expected, the box must
        // have painted it and not just left the pixel alone.
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, 0x12345678u);
        HeadlessKeys("\r");
        ShowAboutBox();
        // The icon covers x 400 to 549 and y 48 to 197. With 75 of 150 rows in the file the top
        // corners have their colours and the bottom ones are black; a wrong size gives black
        // everywhere.
        EXPECT_EQ(ReadPixel(400, 48), kBlack | c.topLeft) << c.what;
        EXPECT_EQ(ReadPixel(549, 48), kBlack | c.topRight) << c.what;
        EXPECT_EQ(ReadPixel(400, 197), kBlack | c.bottomLeft) << c.what;
        EXPECT_EQ(ReadPixel(549, 197), kBlack | c.bottomRight) << c.what;
        // Column 75, row 142 of the icon, so in the lower half: the filler colour for the whole
        // icon, black for the others.
        EXPECT_EQ(ReadPixel(475, 190), kBlack | (c.bottomLeft ? 0x111111u : 0)) << c.what;
        EXPECT_EQ(ReadPixel(550, 100), kFace) << c.what << ": nothing right of the icon";
    }
}

}  // namespace
