/*
 * Turns 0xAARRGGBB pixels into pixel values of an X visual. ChoosePixelFormat fills a PixelFormat
 * once: per-channel lookup tables for TrueColor, or a 6x6x6 colour cube of colormap cells for
 * other visual classes. Pixel then only reads those tables, so it needs a format that was chosen
 * successfully. Cells allocated for the cube stay ours until ReleasePixelFormat, which must run
 * while the display and colormap still exist.
 */
#include "platform/x11/x11_pixel_format.h"

#include <X11/Xutil.h>

#include <bit>
#include <climits>

namespace {

constexpr int kCubeLevels = 6;

// Rounds to the nearest of the levels 0, 51, 102, 153, 204, 255: 25 gives (125 + 127) / 255 = 0,
// 26 gives 257 / 255 = 1.
int CubeLevel(unsigned value) { return static_cast<int>((value * (kCubeLevels - 1) + 127) / 255); }
unsigned LevelValue(int level) { return static_cast<unsigned>(level * 255 / (kCubeLevels - 1)); }

// The mask must be non-zero and contiguous. With 0xF800, shift is 11 and top is 31, so value 128
// becomes (3968 + 127) / 255 = 16, stored as 0x8000.
void FillChannelTable(unsigned long mask, unsigned long table[256]) {
    int shift = std::countr_zero(mask);
    int bits = std::popcount(mask);
    unsigned long top = bits >= 32 ? 0xFFFFFFFFul : (1ul << bits) - 1;
    for (uint64_t v = 0; v < 256; v++) table[v] = static_cast<unsigned long>((v * top + 127) / 255) << shift;
}

long ColourDistance(const XColor& a, const XColor& b) {
    long dr = (a.red >> 8) - (b.red >> 8), dg = (a.green >> 8) - (b.green >> 8), db = (a.blue >> 8) - (b.blue >> 8);
    return dr * dr + dg * dg + db * db;
}

// A colormap that is full takes the cube only in part; the missing colours go to the
// nearest cell that the colormap holds (ours or another client's).
void FillMissingCubeCells(Display* display, Visual* visual, Colormap colormap, const bool have[216],
                          PixelFormat& format) {
    std::vector<XColor> cells;
    if (visual->map_entries > 0 && visual->map_entries <= 4096) {
        cells.resize(static_cast<size_t>(visual->map_entries));
        for (size_t i = 0; i < cells.size(); i++) cells[i].pixel = i;
        XQueryColors(display, colormap, cells.data(), static_cast<int>(cells.size()));
    }
    // The index is 36 * red + 6 * green + blue: 123 splits into levels 3, 2, 3. On a tie the
    // lowest cell wins; with no cells read, the entry stays 0.
    for (int i = 0; i < 216; i++) {
        if (have[i]) continue;
        XColor want{};
        want.red = static_cast<unsigned short>(LevelValue(i / 36) * 257);
        want.green = static_cast<unsigned short>(LevelValue(i / 6 % 6) * 257);
        want.blue = static_cast<unsigned short>(LevelValue(i % 6) * 257);
        long best = LONG_MAX;
        for (const XColor& c : cells) {
            long d = ColourDistance(want, c);
            if (d < best) { best = d; format.cube[i] = c.pixel; }
        }
    }
}

bool ChooseCube(Display* display, Visual* visual, Colormap colormap, PixelFormat& format) {
    bool have[216] = {};
    for (int i = 0; i < 216; i++) {
        XColor c{};
        // Times 257 stretches 8 bits to X's 16-bit range: 255 becomes 65535.
        c.red = static_cast<unsigned short>(LevelValue(i / 36) * 257);
        c.green = static_cast<unsigned short>(LevelValue(i / 6 % 6) * 257);
        c.blue = static_cast<unsigned short>(LevelValue(i % 6) * 257);
        c.flags = DoRed | DoGreen | DoBlue;
        if (XAllocColor(display, colormap, &c)) {
            format.cube[i] = c.pixel;
            // Only cells we allocated are listed; borrowed ones from FillMissingCubeCells must not
            // be freed.
            format.allocated.push_back(c.pixel);
            have[i] = true;
        }
    }
    if (format.allocated.size() < 216) FillMissingCubeCells(display, visual, colormap, have, format);
    return !format.allocated.empty() || visual->map_entries > 0;
}

}  // namespace

unsigned long PixelFormat::Pixel(uint32_t argb) const {
    unsigned r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    if (indexed) return cube[CubeLevel(r) * 36 + CubeLevel(g) * 6 + CubeLevel(b)];
    return red[r] | green[g] | blue[b] | fixedBits;
}

bool ChoosePixelFormat(Display* display, Visual* visual, int depth, Colormap colormap, PixelFormat& format) {
    // This empties the allocated list without freeing, so release an earlier format first.
    format = PixelFormat{};
    if (visual->c_class == TrueColor) {
        if (!visual->red_mask || !visual->green_mask || !visual->blue_mask) return false;
        FillChannelTable(visual->red_mask, format.red);
        FillChannelTable(visual->green_mask, format.green);
        FillChannelTable(visual->blue_mask, format.blue);
        // Shifting by the full width of the type would be undefined. Depth 32 with 8-bit RGB masks
        // leaves fixedBits 0xFF000000; depth 24 leaves 0.
        unsigned long all = depth >= static_cast<int>(sizeof(unsigned long) * CHAR_BIT) ? ~0ul : (1ul << depth) - 1;
        format.fixedBits = all & ~(visual->red_mask | visual->green_mask | visual->blue_mask);
        format.sameLayout = visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
        return true;
    }
    format.indexed = true;
    return ChooseCube(display, visual, colormap, format);
}

void ReleasePixelFormat(Display* display, Colormap colormap, PixelFormat& format) {
    if (!format.allocated.empty())
        XFreeColors(display, colormap, format.allocated.data(), static_cast<int>(format.allocated.size()), 0);
    // With the list empty, a second release frees nothing.
    format.allocated.clear();
}

// Works without a PixelFormat: 0x80FF8010 becomes 0x80FF9900.
uint32_t NearestCubeColour(uint32_t argb) {
    uint32_t out = argb & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8)
        out |= LevelValue(CubeLevel((argb >> shift) & 0xFF)) << shift;
    return out;
}
