#include <string>

#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/fixed_text.h"
#include "shell/integer_field.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"

namespace {

constexpr uint32_t kBoxFill = kUiDark;
constexpr int64_t kMaxSeekOffset = 2147483647;

struct SeekChoice {
    uint8_t base = 0;  // 0 decimal, non-zero hexadecimal
    uint64_t offset = 0;

    std::string OffsetText() const { return FormatDigits(offset, base ? 16 : 10); }
};

void DrawSeekDialog() {
    {
        FrameLock lock;
        DrawDialogFrame(300, 160);
        SetTextColours(kUiText, kUiFace);
        const std::string title = "SET SEEK BASE AND OFFSET";
        DrawText(static_cast<uint16_t>(320 - 4 * title.size()), 80, title);
        DrawText(218, 112, "Decimal");
        DrawText(218, 134, "Hexadecimal");
        DrawText(368, 112, "Seek offset");
        DrawInputBox(372, 134, 10);
    }
    AddButton(220, 170, "  OK  ", 1);
    AddButton(352, 170, "Cancel", 2);
}

void DrawSeekChoice(const SeekChoice& choice) {
    FrameLock lock;
    DrawIcon(choice.base ? 1 : 2, 190, 110);
    DrawIcon(choice.base ? 2 : 1, 190, 132);
    SetTextColours(settings.colours[kFigureForeground], kBoxFill);
    DrawText(372, 134, PadLeft(choice.OffsetText(), 10));
}

bool Inside(const MouseState& m, int x1, int y1, int x2, int y2) {
    return m.x >= x1 && m.x <= x2 && m.y >= y1 && m.y <= y2;
}

}  // namespace

void RunSeekBaseDialog() {
    UiFontScope uiFont;
    SeekChoice choice{settings.seekBase, settings.seekOffset};
    bool redraw = true;
    bool latch = true;  // the press that chose the menu item must be released first
    DialogButtons buttons;
    DrawSeekDialog();
    for (;;) {
        IdleWaitIgnoringKeys();
        if (redraw) {
            DrawSeekChoice(choice);
            redraw = false;
        }
        uint16_t id = PollButtons();
        if (id == 1) {
            settings.seekBase = choice.base;
            settings.seekOffset = choice.offset;
            break;
        }
        if (id == 2) break;
        MouseState m = ReadMouse();
        if (m.buttons == 0) latch = false;
        if (m.buttons != 1 || latch) continue;
        if (Inside(m, 190, 110, 209, 129)) {
            choice.base = 0;
        } else if (Inside(m, 190, 132, 209, 151)) {
            choice.base = 255;
        } else if (Inside(m, 372, 134, 453, 151)) {
            std::string text = choice.OffsetText();
            int64_t value = 0;
            EditIntegerField(372, 134, text, 10, 10, 0, kMaxSeekOffset, choice.base ? "H" : "D", value);
            choice.offset = static_cast<uint64_t>(value);
        } else {
            continue;
        }
        redraw = true;
        latch = true;
    }
}
