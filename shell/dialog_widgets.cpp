#include "shell/dialog_widgets.h"

#include <algorithm>
#include <iterator>

#include "shell/palette.h"
#include "shell/text_drawing.h"

DialogButton buttonTable[kMaxButtons];
uint8_t buttonCount = 0;

namespace {

constexpr uint32_t kOutline = kUiText;
constexpr uint32_t kHover = 0xFFFF6400;

// Buttons are drawn in the UI font whatever the caller uses; its font and colours come back afterwards.
class UiTextScope {
public:
    UiTextScope() { std::copy(std::begin(textPalette), std::end(textPalette), palette_); }
    ~UiTextScope() { std::copy(std::begin(palette_), std::end(palette_), textPalette); }

private:
    UiFontScope font_;
    uint32_t palette_[4];
};

// Eight pixels a character plus 8 at either side: "  OK  " at x 536 ends at 600.
int ButtonRight(const DialogButton& b) { return b.x + 8 * static_cast<int>(b.caption.size()) + 16; }

bool PointerInside(const DialogButton& b, const MouseState& m) {
    return m.x >= b.x && m.x <= ButtonRight(b) && m.y >= b.y && m.y <= b.y + 32;
}

void DrawButton(const DialogButton& b) {
    bool disabled = b.disabled == kButtonDisabled;
    int r = ButtonRight(b);
    DrawRect(b.x, b.y, r, b.y + 32, disabled ? kUiBlack : kOutline);
    FillRect(b.x + 2, b.y + 2, r - 2, b.y + 30, kUiLight);
    UiTextScope scope;
    SetTextColours(disabled ? kUiFace : kUiBlack, kUiLight);
    DrawText(static_cast<uint16_t>(b.x + 8), static_cast<uint16_t>(b.y + 8), b.caption);
}

}  // namespace

// Centred on x 320 and y 144: 200 by 144 covers x 220 to 420 and y 72 to 216. The lines form a
// bevel two pixels wide.
void DrawDialogFrame(uint16_t width, uint16_t height) {
    int l = (640 - width) / 2, r = (640 + width) / 2;
    int t = 144 - height / 2, b = 144 + height / 2;
    FillRect(l, t, r, b, kUiFace);
    DrawLine(l + 1, t, r, t, kUiLight);
    DrawLine(r, t, r, b - 1, kUiLight);
    DrawLine(l + 2, t + 1, r - 1, t + 1, kUiLight);
    DrawLine(r - 1, t + 1, r - 1, b - 2, kUiLight);
    DrawLine(l, t + 1, l, b, kUiDark);
    DrawLine(l, b, r - 1, b, kUiDark);
    DrawLine(l + 1, t + 2, l + 1, b - 1, kUiDark);
    DrawLine(l + 1, b - 1, r - 2, b - 1, kUiDark);
}

// Returns the button's position counted from 1, or 0 when the table is full. The id should not be
// 0, since PollButtons returns that for no press.
uint8_t AddButton(uint16_t x, uint16_t y, const std::string& caption, uint16_t id) {
    // A sixth button would land outside the table; it is dropped instead.
    if (buttonCount >= kMaxButtons) return 0;
    DialogButton& b = buttonTable[buttonCount++];
    b.caption = caption;
    b.x = x;
    b.y = y;
    b.id = id;
    b.disabled = 0;
    b.drawState = 0;
    return buttonCount;
}

uint16_t PollButtons() {
    MouseState m = ReadMouse();
    int count = std::min<int>(buttonCount, kMaxButtons);
    for (int i = 0; i < count; i++) {
        DialogButton& b = buttonTable[i];
        bool inside = PointerInside(b, m);
        // Every redraw is made under the lock: an idle dialog never unlocks otherwise,
        // so an unlocked outline change could wait forever to reach the screen.
        if (b.drawState == 0) {
            {
                FrameLock lock;
                DrawButton(b);
            }
            b.drawState = 1;
        } else if (b.drawState == 1) {
            if (inside && b.disabled != kButtonDisabled) {
                {
                    FrameLock lock;
                    DrawRect(b.x, b.y, ButtonRight(b), b.y + 32, kHover);
                }
                b.drawState = 2;
            }
        } else if (b.drawState == 2 && !inside) {
            {
                FrameLock lock;
                DrawRect(b.x, b.y, ButtonRight(b), b.y + 32, kOutline);
            }
            b.drawState = 1;
        }
    }
    if (m.buttons != 1) return 0;
    for (int i = 0; i < count; i++) {
        const DialogButton& b = buttonTable[i];
        if (b.disabled != kButtonDisabled && PointerInside(b, m)) return b.id;
    }
    return 0;
}

void WaitForButtonRelease() {
    while (ReadMouse().buttons > 0) IdleWaitIgnoringKeys();
}

// The position is that of the first 8 by 16 cell; the border lies one pixel outside it. With no
// cells the fill is skipped, as its right edge would lie left of its start.
void DrawInputBox(uint16_t x, uint16_t y, uint16_t cells) {
    int w = 8 * cells;
    if (w > 0) FillRect(x, y, x + w - 1, y + 15, kUiDark);
    DrawLine(x - 1, y, x - 1, y + 16, kUiLight);
    DrawLine(x - 1, y + 16, x - 1 + w, y + 16, kUiLight);
    DrawLine(x, y - 1, x + w, y - 1, kUiShade);
    DrawLine(x + w, y - 1, x + w, y + 15, kUiShade);
}

void DrawToolHeader(const std::string& title) {
    FrameLock lock;
    FillRect(0, 16, 639, 273, kUiFace);
    DrawLine(16, 272, 623, 272, kUiDark);
    DrawLine(16, 273, 623, 273, kUiLight);
    for (int y = 24; y <= 38; y += 2) DrawLine(16, y, 623, y, 0xFF646464);
    // Tool pages write in the UI font and these colours after the header, so both stay set.
    currentFont = UiFont();
    SetTextColours(kOutline, kUiFace);
    int x = 304 - 4 * static_cast<int>(title.size());
    DrawText(static_cast<uint16_t>(std::max(x, 0)), 24, "  " + title + "  ");
}
