/*
 * Paints file bytes as a grid of coloured squares and blinks a mark over the cursor's cell. The
 * geometry and position helpers turn the settings and the edit state into pixels and file
 * positions, and bring settings that are out of range to usable values first. RenderPixelMap reads
 * row by row, passes each cell's value through CellColour, then samples the cursor cell for the
 * blinking. BlinkMapCursor paints from that sample, so the old mark has to be removed before a new
 * cell is sampled. The bit strip shows which bits of a cell feed which colour channel.
 */
#include "views/pixel_map.h"

#include <algorithm>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/palette.h"

namespace {

constexpr uint32_t kStripBackground = kUiFace;
constexpr uint32_t kStripShade = kUiShade;
constexpr uint32_t kMarkWhite = kUiWhite;
// Opaque black: the window ignores alpha, and every other map pixel carries 0xFF there.
constexpr uint32_t kMarkBlack = kUiBlack;

// The blinking mark over the cursor cell, undone by refilling the cell with its sampled colour.
struct MapCursorState {
    bool started = false;
    double blinkTime = 0;
    uint8_t blinkShown = 0;
    uint32_t savedColour = 0;
    uint32_t markColour = kMarkWhite;
    // Stays false until mode 2 has sampled a cell; before that neither restoring nor blinking
    // paints anything.
    bool saved = false;
    int x = 0, y = 0, size = 1;  // the square that was sampled
};
MapCursorState mapCursor;

EditState& E() { return editState; }

void FillCursorSquare(uint32_t colour) {
    const MapCursorState& s = mapCursor;
    // Under a lock of its own (it nests), so that a tick of the idle loop reaches the screen.
    FrameLock lock;
    FillRect(s.x, s.y, s.x + s.size - 1, s.y + s.size - 1, colour);
}

uint32_t LittleEndian(const uint8_t* p, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--) v = (v << 8) | p[i];
    return v;
}

int CellBits() { return 8 * MapCellBytes(); }

}  // namespace

MapGeometry MapGeometryFor(uint32_t width, uint8_t zoom) {
    MapGeometry g;
    // A zoom of 0 counts as 1, which also keeps the divisions below defined.
    g.zoom = std::clamp<int>(zoom, 1, 8);
    g.columns = kScreenWidth / g.zoom;
    g.rows = 256 / g.zoom;
    uint64_t span = static_cast<uint64_t>(width) * static_cast<uint64_t>(g.zoom);
    // Width 100 at zoom 2 spans 200 pixels and gets a margin of 220. A map as wide as the screen
    // or wider starts at the left edge.
    g.margin = span <= 639 ? static_cast<int>((640 - span) / 2) : 0;
    return g;
}

uint8_t MapCellBytes() {
    uint8_t b = settings.mapCellBytes;
    return b == 2 || b == 4 ? b : 1;
}

uint32_t MapWidth() { return std::clamp(settings.mapWidth, kMinMapWidth, kMaxMapWidth); }

MapGeometry CurrentMapGeometry() { return MapGeometryFor(MapWidth(), settings.mapZoom); }

uint64_t MapCellPosition(uint64_t column, uint64_t row) {
    const EditState& e = E();
    // Cells are numbered along the map's rows from pageTop. With width 100, row offset 2, row 3,
    // column 5 and no column offset the cell is 505; at two bytes a cell it starts 1010 bytes
    // after pageTop.
    uint64_t cell = (e.mapOffsetY + row) * MapWidth() + e.mapOffsetX + column;
    return e.pageTop + MapCellBytes() * cell;
}

bool ChannelOn(int lo, int hi) { return lo >= 0 && lo <= hi; }

uint8_t ChannelLevel(uint32_t value, int lo, int hi) {
    if (!ChannelOn(lo, hi)) return 0;
    // A cell has at most 32 bits; a range reaching beyond them is cut there, never shifted past 63.
    hi = std::min(hi, 31);
    if (lo > hi) return 0;
    // Computed in 64 bits because hi = 31 shifts by 32.
    uint64_t mask = (uint64_t{1} << (hi + 1)) - 1;
    uint64_t t = (value & mask) >> lo;
    uint64_t d = (uint64_t{1} << (hi - lo + 1)) - 1;
    // Scales t from 0..d to 0..255, rounded to nearest. For a five-bit channel d is 31, and t = 16
    // gives 8191 / 62 = 132.
    return static_cast<uint8_t>((2 * 255 * t + d) / (2 * d));
}

uint32_t CellColour(uint32_t value, const ColourRepresentation& rep) {
    uint32_t red = ChannelLevel(value, rep.redLo, rep.redHi);
    uint32_t green = ChannelLevel(value, rep.greenLo, rep.greenHi);
    uint32_t blue = ChannelLevel(value, rep.blueLo, rep.blueHi);
    // With an intensity bit assigned, the channels cover only 0..127 and the bit adds 128 to all
    // three: full red becomes 127 without it and 255 with it. A channel that is off still rises to
    // 128.
    if (rep.intensityBit >= 0) {
        red >>= 1;
        green >>= 1;
        blue >>= 1;
        if (rep.intensityBit < 32 && ((value >> rep.intensityBit) & 1) != 0) {
            red |= 0x80;
            green |= 0x80;
            blue |= 0x80;
        }
    }
    return 0xFF000000u + red * 0x10000u + green * 0x100u + blue;
}

void RenderPixelMap() {
    const MapGeometry g = CurrentMapGeometry();
    const int bytes = MapCellBytes();
    const uint32_t width = MapWidth();
    // Only the cells that reach the screen are read: at most 640 of a row, however wide the map.
    const uint64_t shown = std::min<uint64_t>(width, (kScreenWidth - g.margin + g.zoom - 1) / g.zoom);
    std::vector<uint8_t> row(shown * bytes);
    FrameLock lock;
    FillRect(0, kMapTop, kScreenWidth - 1, kMapBottom, kMapBackground);
    for (int j = 0; j < g.rows; j++) {
        size_t got = 0;
        if (FileRead(inputFile, MapCellPosition(0, j), row.data(), row.size(), &got) != 0) got = 0;
        // The buffer is reused for every row, so the part a short or failed read did not fill is
        // cleared; otherwise cells past the end of the file would repeat the row above.
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(std::min(got, row.size())), row.end(), 0);
        int y = kMapTop + g.zoom * j;
        for (uint64_t i = 0; i < shown; i++) {
            uint32_t colour = CellColour(LittleEndian(row.data() + bytes * i, bytes), mapRepresentation);
            int x = g.margin + g.zoom * static_cast<int>(i);
            FillRect(x, y, x + g.zoom - 1, y + g.zoom - 1, colour);
        }
    }
    // The fresh picture carries no mark, so mode 2 samples the true cell colour; mode 1 then draws
    // the mark at once.
    BlinkMapCursor(2);
    BlinkMapCursor(1);
}

void BlinkMapCursor(uint8_t mode) {
    MapCursorState& s = mapCursor;
    double now = ClockSeconds();
    if (!s.started) {
        s.started = true;
        s.blinkTime = now;
        s.blinkShown = 255;
    }
    if (mode == 0) {
        // Uses the recorded square, not the present cursor fields, so it still hits the right
        // pixels after the cursor, offset or zoom has changed.
        if (s.saved) FillCursorSquare(s.savedColour);
    } else if (mode == 1) {
        if (!s.saved || now - s.blinkTime < 0.2) return;
        s.blinkShown = s.blinkShown ? 0 : 255;
        FillCursorSquare(s.blinkShown ? s.markColour : s.savedColour);
        s.blinkTime = now;
    } else if (mode == 2) {
        const MapGeometry g = CurrentMapGeometry();
        s.x = g.margin + g.zoom * E().cursorCol;
        s.y = kMapTop + g.zoom * E().cursorRow;
        s.size = g.zoom;
        // Has to see the bare cell: with the old mark still on this cell, the mark's colour would
        // be kept as the cell's.
        s.savedColour = ReadPixel(s.x, s.y);
        // Tests the top bit of the green byte: green of 128 or more gets a black mark, so pure red
        // gets a white one.
        s.markColour = (s.savedColour & 0x8000) != 0 ? kMarkBlack : kMarkWhite;
        s.saved = true;
        // Backdated beyond the 0.2 second interval, so the next mode 1 call shows the mark without
        // waiting.
        s.blinkTime = now - 0.25;
        s.blinkShown = 0;
    }
}

void DrawColourBitStrip() {
    const int bytes = MapCellBytes();
    const ColourRepresentation& r = mapRepresentation;
    FrameLock lock;
    FillRect(366, 430, 632, 450, kStripBackground);
    if (bytes == 1) {
        DrawInputBox(560, 432, 8);
    } else if (bytes == 2) {
        DrawInputBox(496, 432, 16);
        FillRect(496, 432, 559, 447, kStripShade);
    } else {
        DrawInputBox(368, 432, 32);
        FillRect(496, 432, 559, 447, kStripShade);
        FillRect(369, 432, 432, 447, kStripShade);
    }
    auto inRange = [](int lo, int hi, int i) { return ChannelOn(lo, hi) && lo <= i && i <= hi; };
    for (int i = 0; i < 8 * bytes; i++) {
        uint32_t colour = 0;
        if (inRange(r.redLo, r.redHi, i)) colour = 0xFFA00000;
        // Added with OR, so a bit shared by several channels shows their mixed colour.
        if (inRange(r.greenLo, r.greenHi, i)) colour |= 0xFF00A000;
        if (inRange(r.blueLo, r.blueHi, i)) colour |= 0xFF0000A0;
        // The intensity bit is brightened: a component in use goes to FF, an unused one to AA. A
        // bit with no channel turns light grey, a red one pink.
        if (i == r.intensityBit) {
            uint32_t bright = 0xFF000000;
            for (int shift : {16, 8, 0}) bright |= (((colour >> shift) & 0xFF) != 0 ? 0xFFu : 0xAAu) << shift;
            colour = bright;
        }
        // Bit 0 is the rightmost, eight pixels a bit: bit 0 starts at x = 617, bit 7 at 561.
        FillRect(617 - 8 * i, 435, 622 - 8 * i, 442, colour);
    }
    int lo = -1, hi = -1;
    if (mapChannel == 1 && ChannelOn(r.redLo, r.redHi)) lo = r.redLo, hi = r.redHi;
    else if (mapChannel == 2 && ChannelOn(r.greenLo, r.greenHi)) lo = r.greenLo, hi = r.greenHi;
    else if (mapChannel == 3 && ChannelOn(r.blueLo, r.blueHi)) lo = r.blueLo, hi = r.blueHi;
    else if (mapChannel == 4 && r.intensityBit >= 0) lo = hi = r.intensityBit;
    // Higher bits lie further left, so hi gives the left edge; bits 0..4 are framed from x = 583
    // to 624.
    if (lo >= 0) DrawRect(615 - 8 * hi, 433, 624 - 8 * lo, 444, kMarkWhite);
}

// Files the live representation under its cell width. The raw setting is tested here, so a width
// other than 1, 2 or 4 stores nothing.
void StoreColourRepresentation() {
    switch (settings.mapCellBytes) {
    case 1: settings.mapRepresentations[0] = mapRepresentation; break;
    case 2: settings.mapRepresentations[1] = mapRepresentation; break;
    case 4: settings.mapRepresentations[2] = mapRepresentation; break;
    default: break;
    }
}

// Returns the lowest bit of the cell that no active channel and not the intensity bit uses, or 255
// when every bit is taken. With 0..4, 5..9 and 10..14 in use in a two-byte cell the result is 15.
uint8_t FindFirstFreeBit() {
    const ColourRepresentation& r = mapRepresentation;
    auto taken = [](int lo, int hi, int i) { return ChannelOn(lo, hi) && lo <= i && i <= hi; };
    for (int i = 0; i < CellBits(); i++) {
        if (taken(r.redLo, r.redHi, i) || taken(r.greenLo, r.greenHi, i) || taken(r.blueLo, r.blueHi, i)) continue;
        if (i == r.intensityBit) continue;
        return static_cast<uint8_t>(i);
    }
    return 255;
}
