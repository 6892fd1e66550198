#include "shell/window_icon.h"

#include <cstdlib>

// Drawn in the interface's own colours: a dark blue page in a grey frame, a cyan K,
// and a strip of byte cells under it.
std::vector<uint32_t> WindowIconPixels() {
    constexpr int n = 64;
    std::vector<uint32_t> p(n * n, 0xFF000064);
    auto fill = [&](int x1, int y1, int x2, int y2, uint32_t c) {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) p[y * n + x] = c;
    };
    fill(0, 0, 63, 3, 0xFFA0A0A0);
    fill(0, 60, 63, 63, 0xFFA0A0A0);
    fill(0, 0, 3, 63, 0xFFA0A0A0);
    fill(60, 0, 63, 63, 0xFFA0A0A0);
    fill(0, 4, 63, 11, 0xFFA0A0A0);
    fill(14, 16, 21, 45, 0xFF00C8C8);
    for (int y = 16; y <= 45; y++) {
        int d = std::abs(y - 31);
        int x = 22 + d;
        fill(x, y, x + 7 < 59 ? x + 7 : 59, y, 0xFF00C8C8);
    }
    for (int i = 0; i < 6; i++) fill(8 + 8 * i, 50, 13 + 8 * i, 55, i == 2 ? 0xFFC8C800 : 0xFF00C800);
    return p;
}
