// Drawing primitives and image buffers on the frame buffer, the same for every backend.
#include <algorithm>
#include <cstdlib>

#include "platform/pixel_window.h"

namespace {

bool OnScreen(int x, int y) { return x >= 0 && y >= 0 && x < kScreenWidth && y < kScreenHeight; }

}  // namespace

void PlotPixel(int x, int y, uint32_t colour) {
    if (!OnScreen(x, y)) return;
    FrameLock lock;
    FrameBuffer()[y * kScreenWidth + x] = colour;
}

uint32_t ReadPixel(int x, int y) { return OnScreen(x, y) ? FrameBuffer()[y * kScreenWidth + x] : 0; }

void FillRect(int x1, int y1, int x2, int y2, uint32_t colour) {
    // Ordering the corners must come before the clamping, which treats x1 and y1 as the low ends.
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, kScreenWidth - 1);
    y2 = std::min(y2, kScreenHeight - 1);
    // A rectangle wholly off screen ends up reversed by the clamping: x from 700 to 710 becomes
    // 700 to 639, and nothing is drawn.
    if (x1 > x2 || y1 > y2) return;
    FrameLock lock;
    uint32_t* fb = FrameBuffer();
    // The end pointer is one past x2 because std::fill excludes its end while the corners are
    // inclusive.
    for (int y = y1; y <= y2; y++) std::fill(fb + y * kScreenWidth + x1, fb + y * kScreenWidth + x2 + 1, colour);
}

void DrawRect(int x1, int y1, int x2, int y2, uint32_t colour) {
    // The lock nests with those taken in FillRect, so the frame is not released between the four
    // edges.
    FrameLock lock;
    FillRect(x1, y1, x2, y1, colour);
    FillRect(x1, y2, x2, y2, colour);
    FillRect(x1, y1, x1, y2, colour);
    FillRect(x2, y1, x2, y2, colour);
}

void DrawLine(int x1, int y1, int x2, int y2, uint32_t colour) {
    FrameLock lock;
    // Integer error stepping with dy kept negative. From (0,0) to (3,1), dx is 3, dy is -1 and err
    // starts at 2; the loop plots (0,0), (1,0), (2,1) and (3,1).
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    uint32_t* fb = FrameBuffer();
    for (;;) {
        // Points off screen are skipped but still stepped through, so clipping does not change the
        // slope of the visible part.
        if (OnScreen(x1, y1)) fb[y1 * kScreenWidth + x1] = colour;
        if (x1 == x2 && y1 == y2) break;
        int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x1 += sx; }
        if (e2 <= dx) { err += dx; y1 += sy; }
    }
}

ImageBuffer CreateImage(int width, int height) {
    ImageBuffer image;
    image.width = std::max(width, 0);
    image.height = std::max(height, 0);
    // Widening before the multiplication keeps the pixel count from overflowing int. A negative
    // side has become 0 and gives an empty image.
    image.pixels.assign(static_cast<size_t>(image.width) * image.height, 0);
    return image;
}

// The image's own size sets the area taken; pixels that fall off screen are stored as 0.
void CopyScreenToImage(ImageBuffer& image, int x, int y) {
    const uint32_t* fb = FrameBuffer();
    for (int r = 0; r < image.height; r++)
        for (int c = 0; c < image.width; c++)
            image.pixels[static_cast<size_t>(r) * image.width + c] =
                OnScreen(x + c, y + r) ? fb[(y + r) * kScreenWidth + x + c] : 0;
}

// Source and target are clipped pixel by pixel, so a part that overhangs the image leaves the
// screen there untouched. Pixels of value 0 are copied like the others, not treated as
// transparent.
void DrawImagePart(const ImageBuffer& image, int x, int y, int srcX, int srcY, int w, int h) {
    FrameLock lock;
    uint32_t* fb = FrameBuffer();
    for (int r = 0; r < h; r++) {
        int sy = srcY + r;
        if (sy < 0 || sy >= image.height) continue;
        for (int c = 0; c < w; c++) {
            int sx = srcX + c;
            if (sx < 0 || sx >= image.width || !OnScreen(x + c, y + r)) continue;
            fb[(y + r) * kScreenWidth + x + c] = image.pixels[static_cast<size_t>(sy) * image.width + sx];
        }
    }
}

void DrawImage(const ImageBuffer& image, int x, int y) { DrawImagePart(image, x, y, 0, 0, image.width, image.height); }
