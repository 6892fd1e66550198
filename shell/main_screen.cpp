#include "shell/main_screen.h"

#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/menu_table.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

namespace {

constexpr uint32_t kBlockBoxFill = 0xFF484440;

void DrawPanelRows() {
    // Slots beyond kMaxPanelSlots get no row. Slot 0 is row 1, at y = 272 + 20 = 292.
    int rows = panelSlotCount < kMaxPanelSlots ? panelSlotCount : kMaxPanelSlots;
    for (int i = 1; i <= rows; i++) {
        uint16_t y = static_cast<uint16_t>(272 + 20 * i);
        DrawInputBox(16, y, 20);
        DrawText(184, y, TrimBlanks(panelSlots[i - 1].name.Get()));
    }
}

void DrawBlockBox() {
    SetTextColours(kUiLabel, kBlockBoxFill);
    FillRect(355, 371, 630, 452, kBlockBoxFill);
    DrawRect(355, 371, 630, 452, kUiDark);
    // This outline lies one pixel up and left of the dark one, so both stay visible.
    DrawRect(354, 370, 629, 451, 0xFF787878);
    DrawText(380, 374, "Block Start");
    DrawText(524, 374, "Block End");
    DrawText(450, 432, "Block Size");
    DrawInputBox(360, 392, 16);
    DrawInputBox(496, 392, 16);
    DrawInputBox(424, 412, 16);
}

}  // namespace

void DrawMainScreen() {
    UiFontScope uiFont;
    FrameLock lock;
    FillRect(0, 0, kScreenWidth - 1, 15, settings.colours[kMenuBackground]);
    FillRect(0, 272, kScreenWidth - 1, kScreenHeight - 1, kUiFace);
    DrawRect(0, 272, kScreenWidth - 1, 273, kUiLight);
    SetTextColours(settings.colours[kMenuForeground], settings.colours[kMenuBackground]);
    DrawText(32, 0, "Data    Blocks    Settings    Help");
    // The bar is drawn with no title highlighted; the next pointer move highlights again.
    menuHighlight = 0;

    SetTextColours(kUiLabel, kUiFace);
    DrawPanelRows();
    DrawText(388, 314, "File Seek");
    DrawText(524, 314, "File Size");
    DrawInputBox(360, 332, 16);
    DrawInputBox(496, 332, 16);
    DrawBlockBox();
    DrawStatusIcons();
}
