#include "shell/colour_slots.h"

#include <string_view>

ColourSlot colourSlots[colourSlotCount];

namespace {

struct SlotRow {
    std::string_view name;
    int16_t colourIndex, partnerIndex;
    uint8_t isBackground, partnerFixed;
    uint32_t fixedPartnerColour;
};

constexpr SlotRow kSlotRows[colourSlotCount] = {
    {"Editor foreground", kEditorForeground, kEditorBackground, 0, 0, 0},
    {"Editor background", kEditorBackground, kEditorForeground, 255, 0, 0},
    {"Selection foreground", kSelectionForeground, kSelectionBackground, 0, 0, 0},
    {"Selection background", kSelectionBackground, kSelectionForeground, 255, 0, 0},
    {"Menu foreground", kMenuForeground, kMenuBackground, 0, 0, 0},
    {"Menu background", kMenuBackground, kMenuForeground, 255, 0, 0},
    {"Selected menu foreground", kSelectedMenuForeground, kSelectedMenuBackground, 0, 0, 0},
    {"Selected menu background", kSelectedMenuBackground, kSelectedMenuForeground, 255, 0, 0},
    {"DOS file name foreground", kFileNameForeground, kMenuBackground, 0, 0, 0},
    {"Editor cursor", kEditorCursor, kEditorBackground, 0, 0, 0},
    {"Datatype editing cursor", kDatatypeCursor, kDatatypeBackground, 0, 0, 0},
    {"Datatype editor foreground", kDatatypeForeground, kDatatypeBackground, 0, 0, 0},
    {"Datatype editor background", kDatatypeBackground, kDatatypeForeground, 255, 0, 0},
    {"Figure foreground", kFigureForeground, 0, 0, 255, 0xFF202020},
    {"Figure out of range foreg.", kFigureOutOfRange, 0, 0, 255, 0xFF202020},
    {"Selected option background", kSelectedOptionBackground, 0, 255, 255, 0xFFC8C8C8},
    {"Menu shortcut foreground", kMenuShortcutForeground, kSelectedOptionBackground, 0, 0, 0},
    {"Console foreground", kConsoleForeground, kConsoleBackground, 0, 0, 0},
    {"Console background", kConsoleBackground, kConsoleForeground, 255, 0, 0},
};

}  // namespace

void FillColourSlots() {
    for (int i = 0; i < colourSlotCount; i++) {
        const SlotRow& row = kSlotRows[i];
        ColourSlot& slot = colourSlots[i];
        slot.name.Set(row.name);
        slot.colourIndex = row.colourIndex;
        slot.partnerIndex = row.partnerIndex;
        slot.isBackground = row.isBackground;
        slot.partnerFixed = row.partnerFixed;
        slot.fixedPartnerColour = row.fixedPartnerColour;
    }
}
