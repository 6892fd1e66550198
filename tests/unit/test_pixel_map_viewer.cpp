/*
 * Runs the pixel map view without a screen or a user: a test queues key and mouse steps, lets the
 * view consume them, then compares what is left in editState, settings, mapRepresentation and
 * mapChannel, and reads figures back from the drawn panel. Those objects are global, so Open puts
 * the state and settings back to known values before a case changes them. The order within a case
 * matters: Open clears the script, so setup and input come after it and Run comes last. Most tests
 * are tables of such cases, and the closing ones cover leaving the view and drawing it without its
 * loop.
 */
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/view_commands.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/pixel_map.h"
#include "views/pixel_map_viewer.h"
#include "views/view_registry.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A scan code rather than a character: Shift counts here as a key held down while the wheel moves,
// so it goes through Hold and Release steps and not through HeadlessKeys.
constexpr int kShift = 42;

// The byte at 1-based position p is (p - 1) & 0xFF, so values repeat after 256 bytes. Position
// 3000, for example, holds 2999 & 0xFF = 183, which lets a test work out a cell's colour from its
// position alone.
Bytes Counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; i++) b[i] = static_cast<uint8_t>(i);
    return b;
}

// The view latches the buttons on entry: a pass with none down comes before the press.
void Click(int x, int y) {
    HeadlessMouse(x, y, 0);
    HeadlessMouse(x, y, 1);
    HeadlessMouse(x, y, 0);
}

// A click on a field that then takes the keys; the button is let go once the field is done.
void ClickField(int x, int y, const std::string& keys) {
    // The keys are queued between press and release because the press opens the field and the
    // field reads the keys itself. The release is then met by the view, after the field has
    // closed.
    HeadlessMouse(x, y, 0);
    HeadlessMouse(x, y, 1);
    HeadlessKeys(keys);
    HeadlessMouse(x, y, 0);
}

// A wheel count change at (x, y), with the left Shift key held while the view reads it.
void Wheel(int x, int y, int count, bool shift) {
    ScriptStep hold, release;
    hold.kind = ScriptStep::Hold;
    release.kind = ScriptStep::Release;
    hold.scanCode = release.scanCode = kShift;
    if (shift) HeadlessScript({hold});
    // The same count is sent twice: the second state brings no further change, and it gives the
    // view another pass with Shift still down before the release step is reached.
    HeadlessMouse(x, y, 0, count);
    HeadlessMouse(x, y, 0, count);
    if (shift) HeadlessScript({release});
}

// Expected position of the cursor. The members are tied together: cursor = reference + ((y + row)
// * map width + x + col) * bytes per cell. With width 100, 2-byte cells, x 3, y 2 and the cursor
// at column 0, row 0, that is 1 + 203 * 2 = 407. File positions count from 1, columns and rows
// from 0.
struct Where {
    uint64_t cursor;
    int col, row;
    uint32_t x, y;
    // Compared with editState.pageTop, which in this view holds the position that map cell (0, 0)
    // shows.
    uint64_t reference;
};

void ExpectAt(const Where& w, const std::string& what) {
    EXPECT_EQ(editState.cursorPos, w.cursor) << what;
    EXPECT_EQ(editState.cursorCol, w.col) << what;
    EXPECT_EQ(editState.cursorRow, w.row) << what;
    EXPECT_EQ(editState.mapOffsetX, w.x) << what;
    EXPECT_EQ(editState.mapOffsetY, w.y) << what;
    EXPECT_EQ(editState.pageTop, w.reference) << what;
}

// Fixture for the view. Its helpers change global state, so what Open does not reset, such as
// mapChannel, has to be put back by the test that changes it.
class PixelMapViewerTest : public ProgramDirTest {
protected:
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    // A new script, beginning with the mouse state that the view reads on entry: over the map, no button.
    static void Restart() {
        HeadlessReset();
        HeadlessMouse(300, 100, 0, 0);
    }
    // A fresh run on a read-only file with growth off, default settings, re-entered at reference point 1.
    void Open(const Bytes& bytes) {
        Restart();
        // A test may call Open several times, and the file of the previous case is then still
        // open. It is closed before map.bin is written again under the same name.
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        WriteBytes(Path("map.bin"), bytes);
        inputPath = Path("map.bin");
        ASSERT_EQ(FileOpen(inputFile, inputPath, FileMode::ReadOnly), 0);
        SetDefaultSettings();
        // The fonts are loaded once per test and shared by its cases; TearDown releases them, so
        // the next test finds the buffer empty and loads them again.
        if (fontBuffer.empty()) LoadFonts();
        editState = EditState{};
        editState.fileSize = bytes.size();
        // EditableEndFor works from the state passed to it, so the file size has to be in place
        // first. A case that changes the size or the growth setting must compute this value again.
        editState.editableEnd = EditableEndFor(editState);
        editState.cursorPos = editState.pageTop = 1;
        // Equal modes mean re-entry, which keeps the reference point. A test that wants the entry
        // from another view sets prevViewMode to something other than 3 after Open.
        editState.viewMode = editState.prevViewMode = 3;
    }
    // Returns true if the view ended by itself, as after ESC or a switch to another view, and
    // false if the script ran out while the view was still looping. The second is the normal end
    // for tests of movement and editing, so they expect false.
    bool Run() {
        try {
            RunPixelMapViewer(kProgramCommands);
            return true;
        } catch (const HeadlessScriptEnd&) {
            // The script can end with the cursor mark drawn or not. Turning it off here leaves the
            // map in one known condition for the checks.
            BlinkMapCursor(0);
            return false;
        }
    }
    // Matches the text in the figure colours, so a figure drawn in other colours does not read
    // back. Blanks are trimmed, which makes the result independent of how the number is aligned in
    // its cells.
    std::string Figure(int x, int y, int cells) const {
        return TrimBlanks(ScreenText(x, y, cells, settings.colours[kFigureForeground], 0xFF202020));
    }
    // Not trimmed, unlike Figure: the count of cells must be the exact length of the expected
    // label.
    std::string Label(int x, int y, int cells) const { return ScreenText(x, y, cells, 0xFFB4B4B4, 0xFF404040); }
};

TEST_F(PixelMapViewerTest, EnteringFromAnotherViewTakesTheBlockOrTheCursor) {
    Open(Counting(1000));
    editState.prevViewMode = 2;
    editState.blockStart = 100;
    editState.blockEnd = 200;
    editState.cursorPos = 150;
    EXPECT_FALSE(Run());
    // The block's start becomes the reference point and the cursor keeps its file position: 150 -
    // 100 = 50, so column 50 of row 0. Without a block, the cursor itself becomes the reference
    // point and sits in cell (0, 0).
    ExpectAt({150, 50, 0, 0, 0, 100}, "with a block");
    EXPECT_EQ(editState.prevViewMode, 3);
    EXPECT_EQ(Figure(16, 292, 16), "99") << "positions shown with the seek offset, 0 by default";

    editState.blockStart = editState.blockEnd = 0;
    editState.prevViewMode = 1;
    editState.cursorPos = 700;
    Restart();
    EXPECT_FALSE(Run());
    ExpectAt({700, 0, 0, 0, 0, 700}, "without a block");

    // Re-entered after a command that moved the cursor: the reference point stays.
    editState.cursorPos = 900;
    // prevViewMode is not set again, because the run before has left it at 3. That is what makes
    // this a re-entry: the cursor is placed relative to the kept reference point, 900 - 700 = 200
    // = 1 * 128 + 72.
    Restart();
    EXPECT_FALSE(Run());
    ExpectAt({900, 72, 1, 0, 0, 700}, "re-entered");
}

// The figures rest on the default settings: a map 128 cells wide at zoom 4, shown in a window of
// 160 by 64 cells. A page is therefore 64 * 128 = 8192 one-byte cells, and a map wider than 160 is
// needed before the window can move sideways.
TEST_F(PixelMapViewerTest, KeysMoveTheCursorAndWindowWithinTheirLimits) {
    struct Case {
        const char* what;
        size_t fileBytes;
        std::function<void()> setup;  // before entering; the entry sync places the cursor
        std::string keys;
        Where expected;
    };
    // Column 0 of window row 63, the last one: 1 + 8064 = 8065. A Down from this row cannot raise
    // the row to 64, so the window's Y offset goes up by one instead.
    const uint64_t lastRow = 1 + 63 * 128;
    // Worked examples: "[" makes the width 127, so a cursor at 129 is 128 cells on, 1 * 127 + 1,
    // and lands at column 1 of row 1. With 2-byte cells a cursor at 6 falls in cell (6 - 1) / 2 =
    // 2, whose first byte is 1 + 2 * 2 = 5. "}}{" takes the reference point from 1 to 3 and back
    // to 2, so a cursor at 10 ends in column 8.
    const Case cases[] = {
        {"Down in the last window row scrolls", 128 * 100, [&] { editState.cursorPos = lastRow + 5; }, kKeyDown,
         {lastRow + 5 + 128, 5, 63, 0, 1, 1}},
        {"Down past the editable end", 200, [] { editState.cursorPos = 100; }, kKeyDown, {100, 99, 0, 0, 0, 1}},
        {"Up from row 0 scrolls the window", 128 * 100, [] { editState.cursorPos = 1 + 3 * 128; editState.mapOffsetY = 3; },
         kKeyUp, {1 + 2 * 128, 0, 0, 0, 2, 1}},
        {"Up at the top", 1000, [] {}, kKeyUp, {1, 0, 0, 0, 0, 1}},
        {"Left at the reference point", 1000, [] {}, kKeyLeft, {1, 0, 0, 0, 0, 1}},
        {"Left at column 0 scrolls", 1000, [] { settings.mapWidth = 200; editState.cursorPos = 11; editState.mapOffsetX = 10; },
         kKeyLeft, {10, 0, 0, 9, 0, 1}},
        {"Right at the map's last column", 1000, [] { editState.cursorPos = 128; }, kKeyRight, {128, 127, 0, 0, 0, 1}},
        {"Right at the window's last column scrolls", 1000, [] { settings.mapWidth = 200; editState.cursorPos = 160; },
         kKeyRight, {161, 159, 0, 1, 0, 1}},
        {"PgUp within the first page", 20000, [] { editState.cursorPos = editState.pageTop = 500; }, kKeyPageUp,
         {1, 0, 0, 0, 0, 1}},
        {"PgDn moves cursor and reference by a page", 20000, [] { editState.cursorPos = 3; }, kKeyPageDown,
         {3 + 8192, 2, 0, 0, 0, 1 + 8192}},
        {"PgDn near the end", 8000, [] { editState.cursorPos = 3; }, kKeyPageDown, {8000, 67, 61, 0, 0, 125}},
        {"Home does nothing", 1000, [] { editState.cursorPos = 300; }, kKeyHome, {300, 43, 2, 0, 0, 1}},
        {"w keeps the cursor on its cell", 128 * 100, [] { editState.cursorPos = 1 + 5 * 128; editState.mapOffsetY = 2; },
         "w", {1 + 5 * 128, 0, 4, 0, 1, 1}},
        {"s at row 0 takes the cursor along", 128 * 100, [] { editState.cursorPos = 1 + 2 * 128; editState.mapOffsetY = 2; },
         "S", {1 + 3 * 128, 0, 0, 0, 3, 1}},
        {"d and a", 1000, [] { settings.mapWidth = 400; editState.cursorPos = 6; }, "dda",
         {6, 4, 0, 1, 0, 1}},
        {"d at the map's right edge", 1000, [] { settings.mapWidth = 160; }, "d", {1, 0, 0, 0, 0, 1}},
        {"[ narrows and resyncs", 1000, [] { editState.cursorPos = 129; }, "[", {129, 1, 1, 0, 0, 1}},
        {"} and { move the reference point by a cell", 1000, [] { editState.cursorPos = 10; }, "}}{",
         {10, 8, 0, 0, 0, 2}},
        {"{ at the start", 1000, [] {}, "{", {1, 0, 0, 0, 0, 1}},
        {"} past the file's end", 10, [] { editState.pageTop = editState.cursorPos = 10; }, "}",
         {10, 0, 0, 0, 0, 10}},
        {"Enter makes the cursor the reference point", 1000, [] { editState.cursorPos = 300; editState.mapOffsetY = 1; },
         "\r", {300, 0, 0, 0, 0, 300}},
        {"a 2-byte cell: the cursor aligned to it", 1000, [] { settings.mapCellBytes = 2; editState.cursorPos = 6; }, "",
         {5, 2, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        Open(Counting(c.fileBytes));
        c.setup();
        HeadlessKeys(c.keys);
        EXPECT_FALSE(Run()) << c.what;
        ExpectAt(c.expected, c.what);
        // Shows that the view has read the whole script. Without this, a case whose key does
        // nothing would also pass if the key had never been read.
        EXPECT_EQ(HeadlessPendingSteps(), 0u) << c.what;
        // The panel counts from 0 while cursorPos counts from 1. The seek offset is 0 here, so the
        // figure is the position less one.
        EXPECT_EQ(Figure(16, 412, 16), std::to_string(c.expected.cursor - 1)) << c.what;
        EXPECT_EQ(Figure(16, 432, 7), std::to_string(c.expected.col)) << c.what;
        EXPECT_EQ(Figure(88, 432, 7), std::to_string(c.expected.row)) << c.what;
    }
}

TEST_F(PixelMapViewerTest, WidthZoomAndCellWidthStopAtTheirLimits) {
    struct Case {
        const char* what;
        std::function<void()> setup;
        std::function<void()> script;
        uint32_t width;
        uint8_t zoom, bytes;
    };
    // Width 128, zoom 4 and 1 byte are the defaults, so the figures that a case leaves at these
    // values check that its input touched nothing else. A wheel count of 3 still gives one zoom
    // step, 4 to 5. Tab goes from 1 byte to 2, to 4 and back to 1, hence two Tabs for 4.
    const Case cases[] = {
        {"[ at width 8", [] { settings.mapWidth = 8; }, [] { HeadlessKeys("["); }, 8, 4, 1},
        {"] at the widest", [] { settings.mapWidth = kMaxMapWidth; }, [] { HeadlessKeys("]]"); }, kMaxMapWidth, 4, 1},
        {"] below it", [] {}, [] { HeadlessKeys("]]"); }, 130, 4, 1},
        {"; at zoom 1", [] { settings.mapZoom = 1; }, [] { HeadlessKeys(";"); }, 128, 1, 1},
        {"' at zoom 8", [] { settings.mapZoom = 8; }, [] { HeadlessKeys("'"); }, 128, 8, 1},
        {"Shift and the wheel up over the map zoom in", [] {}, [] { Wheel(300, 100, 3, true); }, 128, 5, 1},
        {"Shift and the wheel down zoom out", [] {}, [] { Wheel(300, 100, -1, true); }, 128, 3, 1},
        {"Tab cycles the cell width", [] {}, [] { HeadlessKeys("\t\t"); }, 128, 4, 4},
        {"a click on the cell width box is Tab", [] {}, [] { Click(580, 318); }, 128, 4, 2},
        {"the width field: 5 gives 8", [] {}, [] { ClickField(40, 318, "\b\b\b5\r"); }, 8, 4, 1},
        {"the width field takes at most 16384", [] {}, [] { ClickField(40, 318, "\b\b\b99999\r"); }, 9999,
         4, 1},
        {"the width field left with ESC", [] { settings.mapWidth = 20000; },
         [] { ClickField(40, 318, "\b\x1b"); }, 20000, 4, 1},
    };
    for (const Case& c : cases) {
        Open(Counting(1000));
        c.setup();
        c.script();
        EXPECT_FALSE(Run()) << c.what;
        EXPECT_EQ(settings.mapWidth, c.width) << c.what;
        EXPECT_EQ(settings.mapZoom, c.zoom) << c.what;
        EXPECT_EQ(settings.mapCellBytes, c.bytes) << c.what;
        EXPECT_EQ(Figure(16, 312, 16), std::to_string(c.width)) << c.what;
        std::string bits = std::to_string(8 * c.bytes) + " bits";
        // Read without trimming, since the text is right-aligned in seven cells: "8 bits" needs
        // one leading blank, "16 bits" and "32 bits" fill the space.
        EXPECT_EQ(ScreenText(568, 312, 7, settings.colours[kFigureForeground], 0xFF202020), std::string(7 - bits.size(), ' ') + bits)
            << c.what;
    }

    // Tab from 4-byte cells back to 1-byte ones loads the stored representation of 1-byte cells.
    Open(Counting(1000));
    settings.mapCellBytes = 4;
    // The stored sets are indexed by cell width: 0, 1 and 2 stand for 1, 2 and 4 bytes. This set
    // has blue off and intensity on bit 3, the two values checked below to tell that it was
    // loaded.
    settings.mapRepresentations[0] = {1, 1, 2, 2, -1, 0, 3};
    mapRepresentation = settings.mapRepresentations[2];
    HeadlessKeys("\t");
    EXPECT_FALSE(Run());
    EXPECT_EQ(settings.mapCellBytes, 1);
    EXPECT_EQ(mapRepresentation.intensityBit, 3);
    EXPECT_EQ(mapRepresentation.blueLo, -1);
}

TEST_F(PixelMapViewerTest, ChannelKeysEditAndStoreTheRepresentation) {
    using Rep = ColourRepresentation;
    // A case starts from a given representation and selected channel. Channel 0 is none, 1 red, 2
    // green, 3 blue and 4 intensity.
    struct Case {
        const char* what;
        uint8_t bytes;
        // Each colour is an inclusive range of bits, Lo to Hi; Lo of -1 means the colour is off,
        // whatever Hi still holds. Intensity is a single bit, off at -1.
        Rep start;
        uint8_t channel;
        std::function<void()> script;
        Rep expected;
        uint8_t channelAfter;
    };
    // The first free bit is the lowest one outside the ranges in use: with red on 0..2 and blue on
    // 6..7, green gets 3..3. If all bits are taken the new channel goes to bit 0 and overlaps. On
    // the strip bit 0 is at the right and a bit is 8 pixels wide, so 623 - 8 * 4 - 3 = 588 hits
    // bit 4, which belongs to green on 3..5.
    const Case cases[] = {
        {"r with red off and every bit taken", 1, {-1, 5, 0, 3, 4, 6, 7}, 0, [] { HeadlessKeys("r"); },
         {0, 0, 0, 3, 4, 6, 7}, 1},
        {"g takes the first free bit", 1, {0, 2, -1, -1, 6, 7, -1}, 0, [] { HeadlessKeys("G"); },
         {0, 2, 3, 3, 6, 7, -1}, 2},
        {"i with intensity off", 2, {0, 4, 5, 9, 11, 15, -1}, 0, [] { HeadlessKeys("i"); },
         {0, 4, 5, 9, 11, 15, 10}, 4},
        {"b with blue on only selects", 1, {0, 2, 3, 5, 6, 7, -1}, 0, [] { HeadlessKeys("b"); },
         {0, 2, 3, 5, 6, 7, -1}, 3},
        {"Backspace with no channel", 1, {0, 2, 3, 5, 6, 7, -1}, 0, [] { HeadlessKeys("\b"); },
         {0, 2, 3, 5, 6, 7, -1}, 0},
        {"Backspace switches red off and deselects it", 1, {0, 2, 3, 5, 6, 7, -1}, 1, [] { HeadlessKeys("\b"); },
         {-1, 2, 3, 5, 6, 7, -1}, 0},
        {"widen stops at the top bit", 1, {0, 2, 3, 5, 6, 6, -1}, 3, [] { HeadlessKeys(",,"); },
         {0, 2, 3, 5, 6, 7, -1}, 3},
        {"narrow stops at one bit", 1, {0, 2, 3, 5, 6, 7, -1}, 1, [] { HeadlessKeys("..."); },
         {0, 0, 3, 5, 6, 7, -1}, 1},
        {"shift up stops at the top bit", 2, {0, 4, 5, 10, 11, 14, -1}, 3, [] { HeadlessKeys("<<"); },
         {0, 4, 5, 10, 12, 15, -1}, 3},
        {"shift down stops at bit 0", 1, {1, 2, 3, 5, 6, 7, -1}, 1, [] { HeadlessKeys(">>"); },
         {0, 1, 3, 5, 6, 7, -1}, 1},
        {"the intensity bit moves", 1, {0, 2, 3, 5, -1, -1, 6}, 4, [] { HeadlessKeys(",,>"); },
         {0, 2, 3, 5, -1, -1, 6}, 4},
        {"a click on the strip picks the channel", 1, {0, 2, 3, 5, 6, 7, -1}, 0, [] { Click(623 - 8 * 4 - 3, 440); },
         {0, 2, 3, 5, 6, 7, -1}, 2},
        {"a click on an off channel's range picks nothing", 1, {-1, 5, 6, 6, 7, 7, -1}, 1,
         [] { Click(623 - 8 * 2 - 3, 440); }, {-1, 5, 6, 6, 7, 7, -1}, 0},
        {"the wheel over the strip shifts the channel", 1, {0, 2, 3, 5, -1, 0, -1}, 2,
         [] { Wheel(600, 440, -1, false); }, {0, 2, 4, 6, -1, 0, -1}, 2},
    };
    for (const Case& c : cases) {
        Open(Counting(1000));
        settings.mapCellBytes = c.bytes;
        mapRepresentation = c.start;
        mapChannel = c.channel;
        c.script();
        EXPECT_FALSE(Run()) << c.what;
        const Rep& r = mapRepresentation;
        const Rep& s = settings.mapRepresentations[c.bytes == 1 ? 0 : 1];
        const Rep& e = c.expected;
        // Compared as lists of int, so that a failure prints all seven values as numbers.
        EXPECT_EQ(std::vector<int>({r.redLo, r.redHi, r.greenLo, r.greenHi, r.blueLo, r.blueHi, r.intensityBit}),
                  std::vector<int>({e.redLo, e.redHi, e.greenLo, e.greenHi, e.blueLo, e.blueHi, e.intensityBit}))
            << c.what;
        // The set for the cell width is expected to follow an edit. Where nothing was edited it
        // still holds the default, which differs from the start value put into mapRepresentation
        // by hand, so the comparison is left out.
        if (std::memcmp(&c.start, &c.expected, sizeof(Rep)) != 0) {
            EXPECT_EQ(std::memcmp(&s, &r, sizeof(Rep)), 0) << c.what << ": stored for the cell width";
        }
        EXPECT_EQ(mapChannel, c.channelAfter) << c.what;
    }
    // Open does not reset the selected channel, so it is cleared here for the tests that follow.
    mapChannel = 0;
}

TEST_F(PixelMapViewerTest, MapClicksAndThePanelFigures) {
    // A click picks the cell under the pointer.
    Open(Counting(1000));
    // The map's top left pixel is (64, 16) at the default width and zoom. The added 1 and 2 keep
    // the point inside the 4-pixel cell at column 10, row 3, which is position 1 + 3 * 128 + 10 =
    // 395.
    Click(64 + 4 * 10 + 1, 16 + 4 * 3 + 2);
    EXPECT_FALSE(Run());
    ExpectAt({1 + 3 * 128 + 10, 10, 3, 0, 0, 1}, "click on the map");

    // Below the last byte of a file that may not grow: the cell that holds the editable end.
    Open(Counting(102));
    // Cells of 2 bytes start at odd positions here, so the last byte, 102, lies in the cell that
    // starts at 101: cell (101 - 1) / 2 = 50 of row 0.
    settings.mapCellBytes = 2;
    Click(64 + 4 * 20, 16 + 4 * 30);
    EXPECT_FALSE(Run());
    ExpectAt({101, 50, 0, 0, 0, 1}, "click past the end");

    // The right margin of a narrow map holds no cell: the row's last cell is taken.
    Open(Counting(1000));
    settings.mapWidth = 9;
    settings.mapZoom = 1;
    Click(324, 20);
    EXPECT_FALSE(Run());
    ExpectAt({1 + 4 * 9 + 8, 8, 4, 0, 0, 1}, "click right of a narrow map");

    // A 2-byte map, X 3, Y 2, W 100: the window's offset and the cursor cell's value.
    Bytes file = Counting(1000);
    // Indices 406 and 407 are positions 407 and 408, the two bytes of the cursor's cell. They are
    // read low byte first, giving 0x1234, which the panel shows in binary, hexadecimal and
    // decimal.
    file[406] = 0x34;
    file[407] = 0x12;
    Open(file);
    settings.mapWidth = 100;
    settings.mapCellBytes = 2;
    editState.mapOffsetX = 3;
    editState.mapOffsetY = 2;
    editState.cursorPos = 1 + 406;
    EXPECT_FALSE(Run());
    ExpectAt({407, 0, 0, 3, 2, 1}, "the figures' map");
    EXPECT_EQ(Figure(16, 292, 16), "0");
    EXPECT_EQ(Figure(16, 312, 16), "100");
    EXPECT_EQ(Figure(16, 352, 16), "406");
    EXPECT_EQ(Figure(16, 372, 7), "3");
    EXPECT_EQ(Figure(88, 372, 7), "2");
    EXPECT_EQ(Figure(16, 412, 16), "406");
    EXPECT_EQ(Figure(368, 332, 32), "1001000110100");
    EXPECT_EQ(Figure(368, 352, 8), "1234");
    EXPECT_EQ(Figure(544, 352, 10), "4660");
    EXPECT_EQ(Label(152, 292, 15), "Reference point");
    EXPECT_EQ(Label(152, 412, 20), "Current byte in file");
    EXPECT_EQ(Label(456, 412, 21), "Colour representation");

    // The reference point field, with a seek offset: shown and typed as position + offset - 1.
    Open(Counting(1000));
    settings.seekOffset = 100;
    // The field opens showing 1 + 100 - 1 = 100 and the typed 0 is appended to it, giving 1000.
    // Taken back to a position, that is 1000 - 100 + 1 = 901.
    ClickField(40, 298, "0\r");
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.pageTop, 901u);
    EXPECT_EQ(Figure(16, 292, 16), "1000");
    Open(Counting(1000));
    ClickField(40, 298, "\b99999\r");
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.pageTop, 1000u) << "at most the file's last byte";
}

TEST_F(PixelMapViewerTest, LeavingRedrawsTheMainScreen) {
    Open(Counting(1000));
    HeadlessKeys("\xff=");  // F3: the hex editor
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 2);
    // This label belongs to the panel of the view being switched to, so finding it shows that the
    // screen was redrawn before the view returned.
    EXPECT_EQ(Label(388, 314, 9), "File Seek");

    Open(Counting(1000));
    HeadlessKeys("\x1b");
    EXPECT_TRUE(Run());
    EXPECT_EQ(editState.viewMode, 0);
    EXPECT_EQ(Label(524, 314, 9), "File Size");

    // Refusing the exit question with " No ": the press that answered it does not act on the map below.
    Open(Counting(1000));
    // With a backup pending, ESC asks before leaving. The other ESC case above has none pending
    // and leaves at once.
    editState.backupPending = kOn;
    HeadlessKeys("\x1b");
    HeadlessMouse(300, 100, 0);  // the pass that reads ESC
    HeadlessMouse(340, 160, 1);  // the dialog's button
    // The button stays down for one more pass, after the dialog has taken the first. This point
    // also lies over the map, where a press that was acted on would put the cursor on the last
    // byte, 1000, instead of leaving it at 1.
    HeadlessMouse(340, 160, 1);
    HeadlessMouse(340, 160, 0);
    EXPECT_FALSE(Run());
    EXPECT_EQ(editState.viewMode, 3);
    ExpectAt({1, 0, 0, 0, 0, 1}, "after refusing the exit question");

    // The whole program: F4 enters the viewer, which the view operations then name.
    WriteBytes(Path("whole.bin"), Counting(5000));
    HeadlessReset();
    HeadlessSetExecutableDir(dir.string());
    // A mouse state is queued for each view's entry: this one for the view the program starts in,
    // the one after F4 for the pixel map.
    HeadlessMouse(300, 100, 0, 0);
    HeadlessKeys("\xff>");
    HeadlessMouse(300, 100, 0, 0);
    HeadlessKeys("\x1b");
    // Called directly and not through Run, so the script itself must bring the program to its end,
    // here with the last ESC.
    EXPECT_EQ(RunProgram(Path("whole.bin")), 0);
    EXPECT_EQ(editState.viewMode, 0);
}

TEST_F(PixelMapViewerTest, ShowCursorPositionMakesTheCursorTheReferencePoint) {
    Open(Counting(5000));
    editState.cursorPos = 3000;
    // Works without the view's loop, so the steps are made by hand: the map is drawn first, then
    // the position is shown, and the mark is turned off so that the pixel read below is the cell's
    // own colour.
    RenderPixelMap();
    ShowCursorPosition(0);
    BlinkMapCursor(0);
    ExpectAt({3000, 0, 0, 0, 0, 3000}, "shown by a tool");
    EXPECT_EQ(ReadPixel(64, 16), CellColour(2999 & 0xFF, mapRepresentation));
}

}  // namespace
