// How a 0xAARRGGBB frame-buffer pixel becomes a pixel value of the window's visual.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <vector>

struct PixelFormat {
    bool indexed = false;                  // a colour cube on a colormapped visual
    bool sameLayout = false;               // TrueColor laid out as 0x..RRGGBB: a pixel converts by a mask
    unsigned long red[256] = {};           // TrueColor: each channel's bits in place
    unsigned long green[256] = {};
    unsigned long blue[256] = {};
    unsigned long fixedBits = 0;           // depth bits outside the colour masks (alpha of a 32-bit visual)
    unsigned long cube[216] = {};          // indexed: the cell of each colour of the 6x6x6 cube
    std::vector<unsigned long> allocated;  // colormap cells we own

    unsigned long Pixel(uint32_t argb) const;
};

// False when the visual can show no colour at all.
bool ChoosePixelFormat(Display* display, Visual* visual, int depth, Colormap colormap, PixelFormat& format);
void ReleasePixelFormat(Display* display, Colormap colormap, PixelFormat& format);

// The cube colour nearest to `argb`, with the alpha byte kept.
uint32_t NearestCubeColour(uint32_t argb);
