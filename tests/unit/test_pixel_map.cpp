/*
 * Checks the map that draws a file's bytes as coloured cells, from the arithmetic up to the pixels
 * on the screen. Pure functions come first: the level of a bit range, the colour of a cell and the
 * layout for a width and zoom. The fixture tests then open a small file, set the global settings,
 * mapRepresentation and editState, render, and read pixels back. Rendering leaves the blinking
 * cursor mark on the screen, so tests that check colours hide it first.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "tests/support/test_env.h"
#include "views/pixel_map.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kMarkWhite = 0xFFFFFFFF;

// Moves the virtual clock on; the step applies at the next input read.
void Advance(double seconds) {
    ScriptStep step;
    step.kind = ScriptStep::Advance;
    step.seconds = seconds;
    HeadlessScript({step});
    ReadMouse();
}

// Packs an opaque colour. Each part must be at most 255, or it would spill into the part above it.
uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

TEST(PixelMapColours, ChannelLevelsSpreadTheRangeOverZeroTo255) {
    struct Case {
        int bits;
        std::vector<uint8_t> levels;
    };
    // The levels are 255 * t / (2^bits - 1) rounded to the nearest: with 3 bits, t = 2 gives 72.86
    // and so 73.
    const Case cases[] = {
        {1, {0, 255}},
        {2, {0, 85, 170, 255}},
        {3, {0, 36, 73, 109, 146, 182, 219, 255}},
    };
    for (const Case& c : cases)
        for (uint32_t t = 0; t < c.levels.size(); t++)
            EXPECT_EQ(ChannelLevel(t << 3, 3, 3 + c.bits - 1), c.levels[t]) << c.bits << " bits, t " << t;
    // The four ones below the range must be masked away. With 4 bits the step is 255 / 15 = 17.
    for (uint32_t t = 0; t < 16; t++) EXPECT_EQ(ChannelLevel(t << 4 | 0xF, 4, 7), 17 * t);
    for (uint32_t v = 0; v < 256; v++) EXPECT_EQ(ChannelLevel(v << 24, 24, 31), v) << "the top byte of a 32-bit cell";
    EXPECT_EQ(ChannelLevel(0xFFFFFFFF, 0, 31), 255);
    // Half the range gives just under 127.5 and so 127. The product of 255 and such a value does
    // not fit in 32 bits.
    EXPECT_EQ(ChannelLevel(0x7FFFFFFF, 0, 31), 127);
    EXPECT_EQ(ChannelLevel(0xFF, -1, 7), 0) << "a negative low bit is off whatever the high bit";
    EXPECT_EQ(ChannelLevel(0xFF, 5, 2), 0) << "high below low is off";
    EXPECT_EQ(ChannelLevel(0xFFFFFFFF, 20, 90), 255) << "a range past bit 31 is cut there";
}

TEST(PixelMapColours, RepresentationsGiveTheDocumentedColours) {
    // The members are the low and high bit of red, green and blue, both inclusive, then the
    // intensity bit; -1 turns a channel or the intensity bit off. Here red has bits 0 to 2, green
    // 3 to 5 and blue 6 to 7.
    const ColourRepresentation defaults8 = {0, 2, 3, 5, 6, 7, -1};
    const ColourRepresentation bits565 = {0, 4, 5, 10, 11, 15, -1};
    // An intensity bit halves the scale: set, the levels run from 128 to 255, and clear, from 0 to
    // 127. That is why the switched-off blue is 128 in a bright cell and 0 in a dark one.
    const ColourRepresentation intensity7 = {0, 2, 3, 5, -1, 0, 7};
    const ColourRepresentation intensity12 = {0, 3, 4, 7, -1, -1, 12};
    // Red is in the lowest byte, so the value 112233 has red 33 and blue 11.
    const ColourRepresentation bytes888 = {0, 7, 8, 15, 16, 23, -1};
    struct Case {
        const char* what;
        ColourRepresentation rep;
        uint32_t value, colour;
    };
    const Case cases[] = {
        {"0xFF white", defaults8, 0xFF, Rgb(255, 255, 255)},
        {"0x00 black", defaults8, 0x00, Rgb(0, 0, 0)},
        {"0x07 red", defaults8, 0x07, Rgb(255, 0, 0)},
        {"0x38 green", defaults8, 0x38, Rgb(0, 255, 0)},
        {"0xC0 blue", defaults8, 0xC0, Rgb(0, 0, 255)},
        {"5-6-5 white", bits565, 0xFFFF, Rgb(255, 255, 255)},
        {"5-6-5 red", bits565, 0x001F, Rgb(255, 0, 0)},
        {"5-6-5 green", bits565, 0x07E0, Rgb(0, 255, 0)},
        {"bright red, the off channel 128", intensity7, 0x87, Rgb(255, 128, 128)},
        {"dark red", intensity7, 0x07, Rgb(127, 0, 0)},
        {"bit 12 set: bright", intensity12, 0x10FF, Rgb(255, 255, 128)},
        {"bit 12 clear: dark", intensity12, 0x00FF, Rgb(127, 127, 0)},
        {"8-8-8 bytes", bytes888, 0x00112233, Rgb(0x33, 0x22, 0x11)},
    };
    for (const Case& c : cases) EXPECT_EQ(CellColour(c.value, c.rep), c.colour) << c.what;
}

TEST(PixelMapGeometry, MarginCentresNarrowMaps) {
    struct Case {
        uint32_t width;
        uint8_t zoom;
        int columns, rows, margin;
    };
    // The window is 640 by 256 pixels. Columns and rows are those sizes divided by the zoom and
    // rounded down, and the margin is half of what the map leaves free: (640 - 128 * 4) / 2 = 64.
    // Width 639 leaves one pixel, which rounds to 0, and a map wider than the window has margin 0,
    // not a negative one.
    const Case cases[] = {
        {128, 4, 160, 64, 64}, {1000, 1, 640, 256, 0}, {639, 1, 640, 256, 0}, {638, 1, 640, 256, 1},
        {213, 3, 213, 85, 0},  {8, 8, 80, 32, 288},
        {128, 0, 640, 256, 256},  // a zoom of 0 counts as 1 and divides nothing by zero
    };
    for (const Case& c : cases) {
        MapGeometry g = MapGeometryFor(c.width, c.zoom);
        // The zoom is a uint8_t, which a stream would print as a character, hence the casts to int
        // in the messages.
        EXPECT_EQ(g.columns, c.columns) << c.width << "x" << int(c.zoom);
        EXPECT_EQ(g.rows, c.rows) << c.width << "x" << int(c.zoom);
        EXPECT_EQ(g.margin, c.margin) << c.width << "x" << int(c.zoom);
    }
}

// Starts each test from default settings and supplies a way to put bytes on the map and read the
// colour of a cell.
class PixelMapTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        SetDefaultSettings();
        editState = EditState{};
    }
    void Open(const Bytes& bytes) {
        // A test may open several maps in turn, all under one name, so the earlier file is closed
        // before it is rewritten.
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        WriteBytes(Path("map.bin"), bytes);
        ASSERT_EQ(FileOpen(inputFile, Path("map.bin"), FileMode::ReadOnly), 0);
        editState = EditState{};
        // The size has to be set before EditableEndFor, which works from the state passed to it.
        editState.fileSize = bytes.size();
        editState.editableEnd = EditableEndFor(editState);
        editState.pageTop = editState.cursorPos = 1;
        editState.viewMode = 3;
    }
    // The colour of window cell (i, j): its square's corners agree.
    static uint32_t Cell(int i, int j) {
        // The position follows from the current settings, so these must still be the ones the map
        // was rendered with. The map starts at y 16.
        MapGeometry g = CurrentMapGeometry();
        int x = g.margin + g.zoom * i, y = 16 + g.zoom * j;
        uint32_t c = ReadPixel(x, y);
        EXPECT_EQ(ReadPixel(x + g.zoom - 1, y + g.zoom - 1), c) << "cell " << i << "," << j;
        return c;
    }
};

TEST_F(PixelMapTest, RendersCellsOfEachWidthAsTheirColours) {
    // 8-bit cells, defaults: 128 per row, 4-pixel squares from x 64.
    Bytes file(128 * 3, 0);
    file[0] = 0x07;
    file[1] = 0x38;
    file[2] = 0xC0;
    file[127] = 0xFF;
    file[128] = 0x07;
    Open(file);
    RenderPixelMap();
    // Takes the mark off, as it would otherwise cover the colour of the cell under the cursor.
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(Cell(1, 0), Rgb(0, 255, 0));
    EXPECT_EQ(Cell(2, 0), Rgb(0, 0, 255));
    EXPECT_EQ(Cell(127, 0), Rgb(255, 255, 255));
    EXPECT_EQ(Cell(0, 1), Rgb(255, 0, 0));
    // The file has 384 bytes, three rows of 128, so row 5 lies beyond it.
    EXPECT_EQ(Cell(0, 5), Rgb(0, 0, 0)) << "past the end of the file: value 0";
    EXPECT_EQ(ReadPixel(63, 16), kMapBackground) << "the margin";
    // The map ends at 64 + 128 * 4 = 576, the first pixel of the right margin; y 271 is the last
    // line of the map.
    EXPECT_EQ(ReadPixel(576, 271), kMapBackground);

    // With X 1 a window row shows W cells from (Y + j) W + X: the last one is the next row's first.
    editState.mapOffsetX = 1;
    RenderPixelMap();
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(0, 0), Rgb(0, 255, 0));
    EXPECT_EQ(Cell(127, 0), Rgb(255, 0, 0));

    // 16-bit cells, 5-6-5, little-endian.
    Open({0x1F, 0x00, 0xE0, 0x07, 0xFF, 0xFF});
    settings.mapCellBytes = 2;
    // mapRepresentation is the working copy that the renderer uses, so it is set along with the
    // cell width. The stored ones are indexed 0, 1 and 2 for 1, 2 and 4 bytes.
    mapRepresentation = settings.mapRepresentations[1];
    RenderPixelMap();
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(0, 0), Rgb(255, 0, 0));
    EXPECT_EQ(Cell(1, 0), Rgb(0, 255, 0));
    EXPECT_EQ(Cell(2, 0), Rgb(255, 255, 255));

    // 32-bit cells at zoom 1 on a map wider than the screen, from a reference point inside the file.
    Bytes wide(2 * 4 * 1000, 0);
    // Writes 33 22 11 00 into the second cell, which read as little-endian is 00112233.
    for (int k = 0; k < 4; k++) wide[4 + k] = static_cast<uint8_t>(0x33 - 0x11 * k);
    wide[4 * 1000 + 4 * 639] = 0xFF;  // the second row's column 639, the window's right edge
    Open(wide);
    settings.mapCellBytes = 4;
    settings.mapZoom = 1;
    settings.mapWidth = 1000;
    mapRepresentation = settings.mapRepresentations[2];
    // Position 5 is offset 4, one 4-byte cell into the file. The second cell moves to column 0,
    // and the one written for column 639 to column 638.
    editState.pageTop = 5;
    RenderPixelMap();
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(0, 0), Rgb(0x33, 0x22, 0x11));
    EXPECT_EQ(Cell(639, 0), Rgb(0, 0, 0));
    EXPECT_EQ(Cell(638, 1), Rgb(0xFF, 0, 0)) << "reference point 5 shifts the row by one cell";

    // The widest map: only what reaches the screen is read and drawn.
    settings.mapWidth = kMaxMapWidth;
    // These rows lie far beyond the end of the file, so the last visible cell must come out black.
    editState.mapOffsetY = 100000;
    RenderPixelMap();
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(639, 255), Rgb(0, 0, 0));
}

TEST_F(PixelMapTest, CursorMarkBlinksOverTheSampledCell) {
    // Stops the clock from moving by itself, so the mark changes when Advance says so and "not yet
    // due" is certain.
    HeadlessSetClockStep(0);
    Bytes file(128 * 4, 0);
    file[128 + 5] = 0x38;  // green: bit 15 of the pixel set, so the mark is black
    Open(file);
    editState.cursorCol = 3;
    editState.cursorRow = 2;
    RenderPixelMap();
    EXPECT_EQ(Cell(3, 2), kMarkWhite) << "the renderer ends with the mark shown";
    BlinkMapCursor(1);
    EXPECT_EQ(Cell(3, 2), kMarkWhite) << "not yet due";
    Advance(0.25);
    BlinkMapCursor(1);
    EXPECT_EQ(Cell(3, 2), Rgb(0, 0, 0)) << "the saved colour back";
    // Hiding a mark that is already off must leave the cell as it is.
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(3, 2), Rgb(0, 0, 0));

    // The cursor moves while the mark is hidden, so the old cell already has its own colour back.
    editState.cursorCol = 5;
    editState.cursorRow = 1;
    // Mode 2 followed by mode 1 shows the mark at the new cell although the clock has not moved.
    BlinkMapCursor(2);
    BlinkMapCursor(1);
    EXPECT_EQ(Cell(5, 1) & 0xFFFFFF, 0u) << "black over a colour whose green byte's top bit is set";
    BlinkMapCursor(0);
    EXPECT_EQ(Cell(5, 1), Rgb(0, 255, 0));
}

TEST_F(PixelMapTest, BitStripShowsTheChannelsAndTheEditedOne) {
    // Bit 0 is the rightmost box and each higher bit lies 8 pixels further left.
    auto box = [](int bit) { return ReadPixel(617 - 8 * bit, 435); };
    mapRepresentation = {0, 2, 3, 5, 6, 7, -1};
    // Channels count from 1, so 2 is green; the intensity bit is 4.
    mapChannel = 2;
    DrawColourBitStrip();
    for (int i = 0; i <= 2; i++) EXPECT_EQ(box(i), 0xFFA00000u) << i;
    for (int i = 3; i <= 5; i++) EXPECT_EQ(box(i), 0xFF00A000u) << i;
    EXPECT_EQ(box(7), 0xFF0000A0u);
    // The frame's top left corner depends on the high bit, 615 - 40 = 575, and its bottom right
    // corner on the low bit, 624 - 24 = 600.
    EXPECT_EQ(ReadPixel(615 - 8 * 5, 433), kMarkWhite) << "green framed from bit 5";
    EXPECT_EQ(ReadPixel(624 - 8 * 3, 444), kMarkWhite) << "to bit 3";
    EXPECT_NE(ReadPixel(615, 433), kMarkWhite);

    // 16-bit cells: red off whatever its high bit, overlapping green and blue, the intensity bit.
    settings.mapCellBytes = 2;
    mapRepresentation = {-1, 12, 2, 4, 4, 5, 9};
    mapChannel = 1;
    DrawColourBitStrip();
    EXPECT_EQ(box(0) & 0xFFFFFF, 0u) << "an off channel draws no box";
    EXPECT_EQ(box(4), 0xFF00A0A0u) << "green and blue overlap";
    EXPECT_EQ(box(9), 0xFFAAAAAAu) << "an intensity bit alone is grey";
    EXPECT_EQ(box(12) & 0xFFFFFF, 0u);
    EXPECT_EQ(ReadPixel(500, 445), 0xFF181818u) << "bits 8..15 shaded";
    EXPECT_NE(ReadPixel(615 - 8 * 12, 433), kMarkWhite) << "no frame for an off channel";
    mapRepresentation.intensityBit = 4;
    mapChannel = 4;
    DrawColourBitStrip();
    // Red rises from 0 to AA, while green and blue rise from A0 and stop at FF.
    EXPECT_EQ(box(4), 0xFFAAFFFFu) << "the intensity bit brightens the channels it lies in";
    // A single bit gets a frame of its own, from 583 to 592.
    EXPECT_EQ(ReadPixel(615 - 32, 433), kMarkWhite);
    EXPECT_EQ(ReadPixel(624 - 32, 444), kMarkWhite);
}

TEST_F(PixelMapTest, FirstFreeBitAndStoredRepresentations) {
    struct Case {
        uint8_t bytes;
        ColourRepresentation rep;
        uint8_t free;
    };
    // The result is the lowest bit of the cell that no channel and no intensity bit uses, or 255
    // if there is none. In the last case red covers 0 to 7 and intensity is 8, so the answer is 9.
    const Case cases[] = {
        {1, {0, 2, 3, 5, 6, 7, -1}, 255},
        {1, {0, 2, 3, 5, -1, 7, 6}, 7},   // blue off: its range frees bit 7; bit 6 is the intensity bit
        {2, {0, 4, 5, 10, 11, 15, -1}, 255},
        {2, {1, 4, 5, 10, 11, 15, 0}, 255},
        {2, {1, 4, 5, 10, 11, 15, -1}, 0},
        {4, {0, 7, 8, 15, 16, 23, -1}, 24},
        {4, {0, 7, 9, 3, 16, 23, 8}, 9},  // green with hi below lo is off
    };
    for (const Case& c : cases) {
        settings.mapCellBytes = c.bytes;
        mapRepresentation = c.rep;
        EXPECT_EQ(FindFirstFreeBit(), c.free) << int(c.bytes) << " bytes";
    }

    // Puts the stored representations back to their defaults, which the last two checks compare
    // against.
    SetDefaultSettings();
    settings.mapCellBytes = 2;
    // Seven different values, so a member stored in the wrong place would differ from the expected
    // number.
    mapRepresentation = {1, 2, 3, 4, 5, 6, 7};
    // The cell width chooses the entry: 2 bytes go to index 1.
    StoreColourRepresentation();
    EXPECT_EQ(settings.mapRepresentations[1].intensityBit, 7);
    EXPECT_EQ(settings.mapRepresentations[1].redLo, 1);
    EXPECT_EQ(settings.mapRepresentations[0].redHi, 2) << "the other widths keep theirs";
    EXPECT_EQ(settings.mapRepresentations[2].redHi, 7);
}

}  // namespace
