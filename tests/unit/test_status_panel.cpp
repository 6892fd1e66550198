#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/page_buffer.h"
#include "views/status_panel.h"
#include "views/view_registry.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kFigureBackground = 0xFF202020;

// Click points inside the fields and on the icons (slot 1 is the rightmost).
struct Point {
    int x, y;
};
constexpr Point kSeek{400, 340}, kSize{540, 340}, kStart{400, 400}, kKeyEnd{540, 400}, kBlockSize{480, 420};
constexpr Point Icon(int slot) { return {637 - 20 * slot, 288}; }

Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(i * 7);
    return b;
}

class StatusPanelTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    void TearDown() override {
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }

    // The user's file with a second hard link, to show that it is changed in place.
    void Open(const Bytes& bytes, bool writing, bool growth) {
        fs::remove(Path("link.bin"));
        OpenDataFile(bytes, writing, growth);
        fs::create_hard_link(Path("data.bin"), Path("link.bin"));  // shows the file is rewritten in place
        HandleActiveStatusPanel(0, 479, 0);  // no button: the icons' press memory starts clear
    }
    // A click on a field or icon while the given keys wait; the handler's result.
    static uint8_t Click(Point p, const std::string& keys = "") {
        HeadlessKeys(keys);
        uint8_t result = HandleActiveStatusPanel(p.x, p.y, 1);
        HandleActiveStatusPanel(p.x, p.y, 0);
        return result;
    }
    std::string Figure(int x, int y, bool outOfRange = false) const {
        return TrimBlanks(ScreenText(x, y, 16, settings.colours[outOfRange ? kFigureOutOfRange : kFigureForeground], kFigureBackground));
    }
    Bytes File() const { return ReadBytes(Path("link.bin")); }
};

TEST_F(StatusPanelTest, RefreshShowsPositionsWithSeekOffsetAndBase) {
    Open(Counting(100), true, true);
    settings.seekOffset = 0x1000;
    settings.seekBase = 1;
    editState.blockStart = 0x20;
    editState.blockEnd = 0x80;  // past the end of the 100-byte file
    RefreshStatusPanel(1);
    EXPECT_EQ(ScreenText(360, 332, 16, settings.colours[kFigureForeground], kFigureBackground), "            1000");
    EXPECT_EQ(Figure(496, 332), "64") << "File Size in hexadecimal, without the offset";
    EXPECT_EQ(Figure(360, 392), "101F");
    EXPECT_EQ(Figure(496, 392, true), "107F") << "a block end past the file is out of range";
    EXPECT_EQ(Figure(424, 412), "61");
    EXPECT_EQ(ReadPixel(5, 272), 0xFF808080u) << "the separator line of the full refresh";

    // The short refresh draws only File Seek (and the data panel rows).
    editState.cursorPos = 0x70;
    editState.blockStart = 0;
    RefreshStatusPanel(0);
    EXPECT_EQ(Figure(360, 332, true), "106F") << "a cursor past the end is out of range";
    EXPECT_EQ(Figure(360, 392), "101F") << "the block fields wait for a full refresh";
    RefreshStatusPanel(255);
    for (int x : {360, 496, 424}) {
        int y = x == 424 ? 412 : 392;
        EXPECT_EQ(ScreenText(x, y, 16, settings.colours[kFigureForeground], kFigureBackground), std::string(16, ' '))
            << "no block: empty boxes";
    }
    EXPECT_FALSE(FrameLocked());
}

TEST_F(StatusPanelTest, DataPanelRowsShowTheBytesAtTheCursor) {
    Open(Counting(100), true, false);
    editState.cursorPos = 7;  // the byte 6 * 7 = 42
    ReadPageBuffer();
    RefreshStatusPanel(0);
    auto row = [this](int i) {
        return TrimBlanks(ScreenText(16, 272 + 20 * i, 20, settings.colours[kFigureForeground], kFigureBackground));
    };
    EXPECT_EQ(row(1), "42") << "the default unsigned byte";
    EXPECT_EQ(row(2), "2A") << "in hexadecimal";
    EXPECT_EQ(row(3), "101010") << "in binary";
}

TEST_F(StatusPanelTest, SeekFieldMovesTheCursorInShownUnits) {
    Open(Counting(100), true, true);
    settings.seekOffset = 0x1000;
    settings.seekBase = 1;
    // "1000": Left, Left, 1 gives 10100 (growth on, so within bounds); Right and Backspace give 1010.
    EXPECT_EQ(Click(kSeek, std::string(kKeyLeft) + kKeyLeft + "1" + kKeyRight + "\b\r"), 255);
    EXPECT_EQ(editState.cursorPos, 17u);
    EXPECT_EQ(editState.cursorRow, 1) << "the hex view's sync ran";
    EXPECT_EQ(editState.cursorCol, 0);

    // Shown from 1000, 10 bytes end at 1009: Backspace (100) and a further digit (10009) are refused.
    Open(Counting(10), true, false);
    settings.seekOffset = 1000;
    settings.seekBase = 0;
    EXPECT_EQ(Click(kSeek, "\b" "9\r"), 255);
    EXPECT_EQ(editState.cursorPos, 1u);

    // Decimal from 0: position 1 shows 0; digits past the last position are refused.
    Open(Counting(100), true, false);
    settings.seekOffset = 0;
    Click(kSeek, "42\r");
    EXPECT_EQ(editState.cursorPos, 43u);
    Click(kSeek, "\b\b" "999\r");
    EXPECT_EQ(editState.cursorPos, 100u);
    Click(kSeek, "\b\b" "5\x1b");
    EXPECT_EQ(editState.cursorPos, 100u) << "ESC keeps the position";
}

TEST_F(StatusPanelTest, SizeFieldGrowsAndCutsTheFileInPlace) {
    // Growth on: 10 bytes grow to 40000 in writes of 16384, 16384 and 7222.
    Open(Counting(10), true, true);
    EXPECT_EQ(Click(kSize, "\b\b" "40000\r"), 255);
    Bytes expected = Counting(10);
    expected.resize(40000, 0);
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(editState.fileSize, 40000u);

    // A full disk stops the growth at the failed write, after the record and a chunk that fitted,
    // and the file gets its old length back.
    Open(Counting(10), true, true);
    InjectWriteFailure(2, 1);
    EXPECT_EQ(Click(kSize, "\b\b" "40000\r" "\r"), 255);  // the second Enter closes the message
    InjectWriteFailure(-1);
    EXPECT_EQ(File(), Counting(10));
    EXPECT_EQ(editState.fileSize, 10u);
    EXPECT_TRUE(FileList(programDir, "*.tmp").empty());

    // Growth off: nothing above the current size can be typed.
    Open(Counting(10), true, false);
    EXPECT_EQ(Click(kSize, "1\r"), 255) << "reported even when the size stays";
    EXPECT_EQ(File(), Counting(10));
    // An empty file without growth takes the size 1.
    Open({}, true, false);
    Click(kSize, "1\r");
    EXPECT_EQ(File(), (Bytes{0}));

    struct Cut {
        uint64_t cursor, blockStart, blockEnd;
        uint64_t cursorAfter, blockStartAfter, blockEndAfter;
    } cuts[] = {
        {100, 10, 20, 100, 10, 20},
        {800, 500, 900, 600, 500, 600},
        {800, 700, 900, 600, 0, 0},
    };
    for (const Cut& c : cuts) {
        Open(Counting(1000), true, false);
        editState.cursorPos = c.cursor;
        editState.blockStart = c.blockStart;
        editState.blockEnd = c.blockEnd;
        EXPECT_EQ(Click(kSize, "\b\b\b\b" "600\r"), 255);
        Bytes cut = Counting(1000);
        cut.resize(600);
        EXPECT_EQ(File(), cut) << "the same file, through its other link";
        EXPECT_EQ(editState.fileSize, 600u);
        EXPECT_EQ(editState.editableEnd, 600u);
        EXPECT_EQ(editState.cursorPos, c.cursorAfter);
        EXPECT_EQ(editState.blockStart, c.blockStartAfter);
        EXPECT_EQ(editState.blockEnd, c.blockEndAfter);
    }

    // A cut whose length change fails leaves the file and the state as they were.
    Open(Counting(1000), true, false);
    editState.cursorPos = 800;
    InjectWriteFailure(0);
    Click(kSize, "\b\b\b\b" "600\r" "\r");
    InjectWriteFailure(-1);
    EXPECT_EQ(File(), Counting(1000));
    EXPECT_EQ(editState.cursorPos, 800u);
    EXPECT_EQ(editState.fileSize, 1000u);

    // Writing off: the size field does nothing.
    Open(Counting(10), false, false);
    HeadlessKeys("x");
    EXPECT_EQ(HandleActiveStatusPanel(kSize.x, kSize.y, 1), 0);
    EXPECT_EQ(HeadlessPendingSteps(), 1u) << "no field was opened";
}

TEST_F(StatusPanelTest, BlockFields) {
    Open(Counting(100), false, false);
    EXPECT_EQ(Click(kStart, "\x1b"), 255);
    EXPECT_EQ(editState.blockStart, 1u) << "no block: the field first makes [1, 1], and ESC keeps it";
    EXPECT_EQ(editState.blockEnd, 1u);

    Click(kKeyEnd, "\b" "50\r");  // shown 0 (position 1): Backspace leaves 0, then 50
    EXPECT_EQ(editState.blockEnd, 51u);
    Click(kStart, "\b" "70\r");
    EXPECT_EQ(editState.blockStart, 71u);
    EXPECT_EQ(editState.blockEnd, 71u) << "an end before the start follows it";
    Click(kKeyEnd, "\b\b" "9\r");
    EXPECT_EQ(editState.blockEnd, 10u);
    EXPECT_EQ(editState.blockStart, 10u) << "a start after the end follows it";

    // The size is at most 100 - 10 + 1 = 91, so the block never ends past the editable end.
    Click(kBlockSize, "\b" "92\r");
    EXPECT_EQ(editState.blockEnd, 18u) << "92 refused, 9 taken";
    Click(kBlockSize, "\b\b" "91\r");
    EXPECT_EQ(editState.blockEnd, 100u);
    Click(kBlockSize, "\b\b" "0\r");
    EXPECT_EQ(editState.blockStart, 0u) << "size 0 removes the block";
    EXPECT_EQ(editState.blockEnd, 0u);
}

TEST_F(StatusPanelTest, IconsActOncePerPress) {
    Open(Counting(100), false, false);
    for (int i = 0; i < 3; i++) HandleActiveStatusPanel(Icon(1).x, Icon(1).y, 1);
    EXPECT_EQ(editState.writeEnabled, kOn) << "held: toggled once";
    HandleActiveStatusPanel(Icon(1).x, Icon(1).y, 0);
    HandleActiveStatusPanel(Icon(1).x, Icon(1).y, 1);
    EXPECT_EQ(editState.writeEnabled, kOff) << "a second press toggles back";
    HandleActiveStatusPanel(Icon(1).x, Icon(1).y, 0);

    Click(Icon(2));
    Click(Icon(3));
    EXPECT_EQ(editState.charInputMode, kOff) << "character input needs writing";
    EXPECT_EQ(editState.growAllowed, kOff) << "growth needs writing";
    Click(Icon(1));
    Click(Icon(2));
    EXPECT_EQ(editState.charInputMode, kOn);
    HandleActiveStatusPanel(Icon(2).x, Icon(2).y, 2);
    EXPECT_EQ(editState.charInputMode, kOn) << "only the left button";
    HandleActiveStatusPanel(Icon(2).x, Icon(2).y, 0);

    EXPECT_EQ(Click(Icon(3)), 0) << "growth on reports no change";
    EXPECT_EQ(editState.editableEnd, 4000000000u);
    editState.cursorPos = 500;
    editState.blockStart = 90;
    editState.blockEnd = 300;
    // Writing off takes growth with it: the cursor back to the last byte, the block cut at it.
    EXPECT_EQ(Click(Icon(1)), 255);
    EXPECT_EQ(editState.growAllowed, kOff);
    EXPECT_EQ(editState.editableEnd, 100u);
    EXPECT_EQ(editState.cursorPos, 100u);
    EXPECT_EQ(editState.blockEnd, 100u);
    EXPECT_EQ(editState.cursorRow, 6) << "the view's sync ran";
    EXPECT_EQ(editState.cursorCol, 3);

    // A file larger than the growth limit stays reachable to its end.
    Open(Counting(100), true, false);
    ASSERT_EQ(FileSetLength(inputFile, 4000000100ull), 0);
    Click(Icon(3));
    EXPECT_EQ(editState.editableEnd, 4000000100ull);
    ASSERT_EQ(FileSetLength(inputFile, 100), 0);

    // Read-only: nothing.
    Open(Counting(100), false, false);
    editState.fileWritable = kOff;
    Click(Icon(1));
    EXPECT_EQ(editState.writeEnabled, kOff);
}

TEST_F(StatusPanelTest, DataPanelRowClicks) {
    Open(Counting(100), true, false);
    EXPECT_EQ(HandleActiveStatusPanel(100, 272 + 20 * 10 + 3, 1), 255) << "below the last row: a change all the same";
    EXPECT_EQ(HandleActiveStatusPanel(100, 272 + 20 * 3 + 17, 1), 0) << "between the rows";
    Open(Counting(100), false, false);
    EXPECT_EQ(HandleActiveStatusPanel(100, 272 + 20 * 3 + 3, 1), 0) << "writing off";
    editState.viewMode = 3;
    EXPECT_EQ(HandleActiveStatusPanel(kSeek.x, kSeek.y, 1), 0) << "the pixel map viewer's panel has no fields";
}

}  // namespace
