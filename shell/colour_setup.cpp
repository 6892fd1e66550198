#include "shell/colour_setup.h"

#include <string>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/integer_field.h"
#include "shell/main_screen.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "shell/wheel_count.h"

namespace {

constexpr uint32_t kPlaneBox = kUiDark;
constexpr uint32_t kNameText = kUiText;
constexpr int kVisibleRows = 10;
// With 19 slots and 10 rows this is 10, which shows slots 10 to 19.
constexpr int kLastTop = colourSlotCount - kVisibleRows + 1;

// Slots count from 1. Scrolling moves the visible rows and drags the selection along at the edge;
// selecting moves the selection and drags the rows. Both stop at the ends of the list.
struct ColourPage {
    int top = 1;       // first visible slot
    int selected = 1;  // always within top .. top + 9

    void ScrollDown() {
        if (top >= kLastTop) return;
        top++;
        if (selected < top) selected = top;
    }
    void ScrollUp() {
        if (top <= 1) return;
        top--;
        if (selected > top + kVisibleRows - 1) selected = top + kVisibleRows - 1;
    }
    void SelectUp() {
        if (selected <= 1) return;
        selected--;
        if (selected < top) top = selected;
    }
    void SelectDown() {
        if (selected >= colourSlotCount) return;
        selected++;
        // Going from slot 10 to 11 with top at 1 makes top 2, so the new slot is the last row.
        if (selected > top + kVisibleRows - 1) top = selected - kVisibleRows + 1;
    }
};

// Returns a reference into settings, so assigning to it changes the live colour. The slot must lie
// in 1 to colourSlotCount.
uint32_t& ColourOf(int slot) { return settings.colours[colourSlots[slot - 1].colourIndex]; }

std::string SixHexDigits(uint32_t colour) {
    // The mask limits the text to six digits, so the padding count below cannot fall under zero.
    std::string digits = FormatDigits(colour & 0xFFFFFF, 16);
    return std::string(6 - digits.size(), '0') + digits;
}

uint32_t Red(uint32_t c) { return (c >> 16) & 0xFF; }
uint32_t Green(uint32_t c) { return (c >> 8) & 0xFF; }
uint32_t Blue(uint32_t c) { return c & 0xFF; }

// Green runs across both planes; red runs down the upper one and blue down the lower one, with the
// third component taken from the current colour. A pixel stands for a step of 4, so 64 pixels span
// 0 to 252.
void DrawPickerPlanes(uint32_t c) {
    // Two pixels wider than the planes on every side, because the markers reach that far at the
    // edges; this erases the old ones.
    FillRect(538, 58, 605, 195, kPlaneBox);
    for (uint32_t ry = 0; ry < 64; ry++)
        for (uint32_t gx = 0; gx < 64; gx++)
            PlotPixel(static_cast<int>(540 + gx), static_cast<int>(60 + ry),
                      kUiBlack + (4 * ry) * 0x10000 + (4 * gx) * 0x100 + Blue(c));
    for (uint32_t gx = 0; gx < 64; gx++)
        for (uint32_t by = 0; by < 64; by++)
            PlotPixel(static_cast<int>(540 + gx), static_cast<int>(130 + by),
                      kUiBlack + Red(c) * 0x10000 + (4 * gx) * 0x100 + 4 * by);
    int r = static_cast<int>(Red(c) / 4), g = static_cast<int>(Green(c) / 4), b = static_cast<int>(Blue(c) / 4);
    DrawLine(540 + g, 60, 540 + g, 123, kUiBlack);
    DrawLine(540 + g, 130, 540 + g, 193, kUiBlack);
    DrawLine(540, 60 + r, 603, 60 + r, kUiBlack);
    FillRect(538 + g, 58 + r, 542 + g, 62 + r, c);
    DrawLine(540, 130 + b, 603, 130 + b, kUiBlack);
    FillRect(538 + g, 128 + b, 542 + g, 132 + b, c);
}

void DrawSlotRow(int row, int slot, bool selected) {
    const ColourSlot& s = colourSlots[slot - 1];
    uint16_t y = static_cast<uint16_t>(40 + 20 * row);
    DrawInputBox(32, y, 8);
    uint32_t partner = s.partnerFixed ? s.fixedPartnerColour : settings.colours[s.partnerIndex] & 0xFFFFFF;
    uint32_t own = settings.colours[s.colourIndex] & 0xFFFFFF;
    if (s.isBackground) {
        SetTextColours(partner, own);
    } else {
        SetTextColours(own, partner);
    }
    DrawText(32, y, " " + SixHexDigits(own) + " ");
    SetTextColours(kNameText, selected ? settings.colours[kSelectedOptionBackground] : kUiFace);
    std::string name = " " + s.name.Get();
    if (name.size() < 28) name.append(28 - name.size(), ' ');
    DrawText(104, y, name);
}

void DrawColourPage(const ColourPage& page) {
    FrameLock lock;
    DrawPickerPlanes(ColourOf(page.selected));
    for (int i = 1; i <= kVisibleRows; i++) {
        int slot = page.top + i - 1;
        DrawSlotRow(i, slot, slot == page.selected);
    }
}

// The hexadecimal field always leaves the colour opaque, also when it is left with ESC.
void EditSelectedColour(const ColourPage& page) {
    uint32_t& colour = ColourOf(page.selected);
    std::string text = SixHexDigits(colour);
    int64_t value = 0;
    // Row y must match DrawSlotRow: slot 5 with top 3 is row 3, at y 100.
    EditIntegerField(32, static_cast<uint16_t>(60 + 20 * (page.selected - page.top)), text, 6, 8, 0, 0xFFFFFF, "H",
                     value);
    colour = kUiBlack | (static_cast<uint32_t>(value) & 0xFFFFFF);
}

}  // namespace

void RunColourSetupDialog() {
    WheelCount wheel = StartWheelCount(ReadMouse());
    DrawToolHeader("SETUP COLOURS");
    DialogButtons buttons;
    AddButton(536, 212, "  OK  ", 1);
    ColourPage page;
    bool redraw = true;
    bool latch = true;
    for (;;) {
        IdleWait();
        if (redraw) {
            DrawColourPage(page);
            redraw = false;
        }
        if (PollButtons() == 1) break;
        MouseState m = ReadMouse();
        std::string key = ReadKey();

        if (const int turn = TakeWheelTurn(wheel, m); turn != 0) {
            if (turn < 0) {
                page.ScrollDown();
            } else {
                page.ScrollUp();
            }
            redraw = true;
        }

        if (m.buttons == 0) latch = false;
        if (m.buttons == 1 && !latch && m.y >= 60 && m.y <= 259) {
            int row = (m.y - 40) / 20;
            int slot = page.top + row - 1;
            if (m.x >= 104 && m.x <= 327) {
                page.selected = slot;
                redraw = latch = true;
            } else if (m.x >= 32 && m.x <= 95) {
                if (page.selected == slot) {
                    key = kKeyEnter;
                    latch = true;
                } else {
                    // No latch: a button still held at the next pass opens the value field.
                    page.selected = slot;
                    redraw = true;
                }
            }
        }
        if (m.buttons == 1 && !latch && m.x >= 540 && m.x <= 603) {
            uint32_t& c = ColourOf(page.selected);
            uint32_t gx = static_cast<uint32_t>(m.x - 540);
            if (m.y >= 60 && m.y <= 123) {
                uint32_t ry = static_cast<uint32_t>(m.y - 60);
                c = (c & 0xFF0000FF) | (4 * ry) << 16 | (4 * gx) << 8;
                redraw = latch = true;
            } else if (m.y >= 130 && m.y <= 193) {
                uint32_t by = static_cast<uint32_t>(m.y - 130);
                c = (c & 0xFFFF0000) | (4 * gx) << 8 | 4 * by;
                redraw = latch = true;
            }
        }

        if (key == kKeyEnter) {
            EditSelectedColour(page);
            latch = true;
            redraw = true;
        } else if (key == kKeyUp) {
            page.SelectUp();
            redraw = true;
        } else if (key == kKeyDown) {
            page.SelectDown();
            redraw = true;
        } else if (key == kKeyEscape) {
            break;
        }
    }
    DrawMainScreen();
}
