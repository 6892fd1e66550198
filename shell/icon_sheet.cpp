#include <vector>

#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/palette.h"

ImageBuffer iconSheet;

namespace {

constexpr int kHeaderBytes = 18;
constexpr int kMinWidth = kIconSize;
constexpr int kMinHeight = kIconSize * kIconCount;
// Far beyond any sheet of 18-pixel icons, and small enough that a hostile header cannot
// ask for more than a few megabytes.
constexpr int kMaxWidth = 1024;
constexpr int kMaxHeight = 2048;

bool IsOnIcon(int icon) {
    switch (icon) {
    case 2: case 4: case 6: case 8: case 10: case 13: case 15: return true;
    default: return false;
    }
}

// Without a sheet every icon is a small bevelled box; the "on" states get a light face,
// so the status panel and the check boxes still tell on from off.
void DrawPlainIcon(int icon, int x, int y) {
    int r = x + kIconSize - 1, b = y + kIconSize - 1;
    FillRect(x, y, r, b, IsOnIcon(icon) ? kUiText : kUiFace);
    DrawLine(x, y, r, y, kUiLight);
    DrawLine(r, y, r, b, kUiLight);
    DrawLine(x, y + 1, x, b, kUiDark);
    DrawLine(x, b, r - 1, b, kUiDark);
}

}  // namespace

bool IconSheetLoaded() { return iconSheet.width >= kMinWidth && iconSheet.height >= kMinHeight; }

void LoadIconSheet() {
    ReleaseIconSheet();
    if (FileOpen(kShortOpenFile, programDir + "icons.tga", FileMode::ReadOnly) != 0) return;
    uint8_t header[kHeaderBytes];
    size_t got = 0;
    bool ok = FileRead(kShortOpenFile, 1, header, sizeof header, &got) == 0 && got == sizeof header;
    int width = header[12] | header[13] << 8;
    int height = header[14] | header[15] << 8;
    ok = ok && width >= kMinWidth && width <= kMaxWidth && height >= kMinHeight && height <= kMaxHeight;
    if (!ok) {
        FileClose(kShortOpenFile);
        return;
    }
    // One read of the whole pixel block; a short file leaves the missing pixels black.
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 4);
    FileRead(kShortOpenFile, kHeaderBytes + 1, bytes.data(), bytes.size(), &got);
    FileClose(kShortOpenFile);
    iconSheet = CreateImage(width, height);
    for (size_t i = 0; i < iconSheet.pixels.size(); i++) {
        const uint8_t* p = &bytes[4 * i];
        iconSheet.pixels[i] = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
}

void ReleaseIconSheet() { iconSheet = ImageBuffer{}; }

void DrawIcon(int icon, int x, int y) {
    if (icon < 0 || icon >= kIconCount) return;
    if (!IconSheetLoaded()) {
        DrawPlainIcon(icon, x, y);
        return;
    }
    DrawImagePart(iconSheet, x, y, 0, kIconSize * icon, kIconSize, kIconSize);
}
