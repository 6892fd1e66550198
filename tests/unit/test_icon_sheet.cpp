/*
 * Tests how icons.tga is loaded and how 18x18 icons are cut from it, by writing made-up TGA files
 * and reading back the frame buffer. The sheet built here gives each icon a flat colour of its
 * own, and the screen starts out filled with a marker value, so a pixel tells which icon was drawn
 * there or that nothing was. The loaded sheet outlives the call that loads it, so teardown
 * releases it before the base fixture's own teardown.
 */
#include <algorithm>
#include <vector>

#include "platform/headless/headless.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "tests/support/test_env.h"

namespace {

constexpr uint32_t kUntouched = 0x12345678;
constexpr uint32_t kFace = 0xFF404040;

// The factor keeps the sixteen colours distinct without spilling into alpha: icon 0 gives
// 0xFF0F0B07 and icon 15 gives 0xFFF0B070.
uint32_t IconColour(int k) { return 0xFF000000u | static_cast<uint32_t>(k + 1) * 0x0F0B07u; }

std::vector<uint8_t> TgaHeader(int width, int height) {
    std::vector<uint8_t> bytes(18, 0);
    bytes[2] = 2;
    bytes[12] = width & 0xFF;
    bytes[13] = (width >> 8) & 0xFF;
    bytes[14] = height & 0xFF;
    bytes[15] = (height >> 8) & 0xFF;
    bytes[16] = 32;
    return bytes;
}

// Icon k filled with a colour of its own; columns past 18 of a wider sheet in another.
std::vector<uint8_t> FixtureSheet(int width = 18, int rows = 288) {
    // The header claims 288 rows whatever the rows argument says, so a smaller count yields a file
    // that ends before its picture does.
    std::vector<uint8_t> bytes = TgaHeader(width, 288);
    for (int y = 0; y < rows; y++)
        for (int x = 0; x < width; x++) {
            uint32_t p = x < 18 ? IconColour(y / 18) : 0xFFFF00FFu;
            for (int b = 0; b < 4; b++) bytes.push_back((p >> (8 * b)) & 0xFF);
        }
    return bytes;
}

class IconSheetTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
    }
    void TearDown() override {
        ReleaseIconSheet();
        ProgramDirTest::TearDown();
    }
    void Load(const std::vector<uint8_t>& bytes) {
        WriteBytes(Path("icons.tga"), bytes);
        LoadIconSheet();
        EXPECT_FALSE(FileIsOpen(kShortOpenFile));
    }
    // The icon number whose colour fills the 18x18 square at (x, y); -1 untouched, -2 anything else.
    static int IconAt(int x, int y) {
        uint32_t first = ReadPixel(x, y);
        for (int j = 0; j < 18; j++)
            for (int i = 0; i < 18; i++)
                if (ReadPixel(x + i, y + j) != first) return -2;
        if (first == kUntouched) return -1;
        for (int k = 0; k < 16; k++)
            if (first == IconColour(k)) return k;
        // A square cleared to the panel face reports 99, which lies outside the icon numbers 0 to
        // 15.
        return first == kFace ? 99 : -2;
    }
};

TEST_F(IconSheetTest, StatusIconsFollowTheFlags) {
    Load(FixtureSheet());
    ASSERT_TRUE(IconSheetLoaded());
    struct Case {
        uint8_t writable, write, charInput, grow, backup;
        int at610, at590, at570, at550, strip;  // 99: cleared to the panel face
    };
    // Flags are 0 for off and 255 for on. In a writable file, icon 3 or 4 at x 610 shows the write
    // flag; once that is on, the squares to its left show 5 or 6, 9 or 10, and 7 or 8 for the
    // other three. Case 1 has those three on and still expects their squares cleared.
    const Case cases[] = {
        {0, 255, 255, 255, 255, 0, -1, -1, -1, -1},  // read-only: one icon, nothing cleared
        {255, 0, 255, 255, 255, 3, 99, 99, 99, 99},
        {255, 255, 0, 0, 0, 4, 5, 9, 7, 99},
        {255, 255, 255, 0, 0, 4, 6, 9, 7, 99},
        {255, 255, 0, 255, 0, 4, 5, 10, 7, 99},
        {255, 255, 0, 0, 255, 4, 5, 9, 8, 99},
        {255, 255, 255, 255, 255, 4, 6, 10, 8, 99},
    };
    for (const Case& c : cases) {
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
        editState.fileWritable = c.writable;
        editState.writeEnabled = c.write;
        editState.charInputMode = c.charInput;
        editState.growAllowed = c.grow;
        editState.backupPending = c.backup;
        DrawStatusIcons();
        std::string label = "case " + std::to_string(&c - cases);
        EXPECT_EQ(IconAt(610, 280), c.at610) << label;
        EXPECT_EQ(IconAt(590, 280), c.at590) << label;
        EXPECT_EQ(IconAt(570, 280), c.at570) << label;
        EXPECT_EQ(IconAt(550, 280), c.at550) << label;
        EXPECT_EQ(IconAt(320, 280), c.strip) << label;
        // The icon at 610 ends at column 627 and row 297. The cleared strip goes one pixel
        // further, to column 628 and row 298, and the next two checks pin that edge.
        EXPECT_EQ(ReadPixel(628, 298), c.strip == 99 ? kFace : kUntouched) << label;
        EXPECT_EQ(ReadPixel(629, 280), kUntouched) << label;
        EXPECT_EQ(ReadPixel(610, 299), kUntouched) << label;
    }
}

TEST_F(IconSheetTest, HostileOrShortSheetsNeverReachOutsideTheImage) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    std::vector<uint8_t> noPixels = TgaHeader(18, 288);
    // Sixteen icons of 18 rows need 288 rows, and 18 columns are the least width, so 17 wide and
    // 287 high are refused. 65535 by 65535 meets both limits and is refused as well. Missing
    // pixels do not stop a load.
    const Case cases[] = {
        {"header cut short", std::vector<uint8_t>(noPixels.begin(), noPixels.begin() + 15), false},
        {"17 wide", FixtureSheet(17), false},
        {"287 high", TgaHeader(18, 287), false},
        {"65535 by 65535", TgaHeader(65535, 65535), false},
        {"0 by 0", TgaHeader(0, 0), false},
        {"header only", noPixels, true},
        {"half the rows, 20 wide", FixtureSheet(20, 144), true},
    };
    for (const Case& c : cases) {
        Load(c.bytes);
        EXPECT_EQ(IconSheetLoaded(), c.loads) << c.what;
        for (int k = 0; k < 16; k++) DrawIcon(k, 20 * k, 0);
    }
    // The last sheet: the icons of the rows present, black where the file ended.
    EXPECT_EQ(iconSheet.width, 20);
    EXPECT_EQ(iconSheet.height, 288);
    EXPECT_EQ(IconAt(0, 0), 0);
    EXPECT_EQ(IconAt(140, 0), 7);
    // 144 rows hold 144 / 18 = 8 icons, so icon 7 is the last with a colour and icon 8, at x 160,
    // reads 0.
    EXPECT_EQ(ReadPixel(160, 0), 0u);
    EXPECT_EQ(ReadPixel(317, 17), 0u);
    EXPECT_EQ(ReadPixel(18, 0), kUntouched) << "only 18 columns of a wider sheet";
    EXPECT_EQ(ReadPixel(318, 0), kUntouched);
}

TEST_F(IconSheetTest, WithoutASheetIconsAreBevelledBoxesThatStillTellOnFromOff) {
    LoadIconSheet();  // no icons.tga in the program directory
    EXPECT_FALSE(IconSheetLoaded());
    DrawIcon(5, 100, 100);
    DrawIcon(6, 130, 100);
    EXPECT_EQ(ReadPixel(110, 100), 0xFF808080u) << "light top edge";
    EXPECT_EQ(ReadPixel(100, 110), 0xFF202020u) << "dark left edge";
    EXPECT_EQ(ReadPixel(108, 108), kFace) << "off";
    EXPECT_EQ(ReadPixel(138, 108), 0xFFC8C8C8u) << "on";
    EXPECT_EQ(ReadPixel(118, 108), kUntouched);
    DrawIcon(16, 200, 200);
    DrawIcon(-1, 200, 200);
    EXPECT_EQ(ReadPixel(208, 208), kUntouched) << "no such icon";
}

}  // namespace
