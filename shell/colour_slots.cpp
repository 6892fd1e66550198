/*
 * Copies a constant table of the interface colours into colourSlots, which holds only zeros and
 * empty names until FillColourSlots has run; call it before the slots are read. A row pairs a
 * colour with the one it is shown against, either by index or as a fixed colour.
 */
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

// Row order is slot order, and slot n holds colour index n - 1. Foreground and background mostly
// name each other, but the editor cursor (9) borrows the editor background (1). A row too few
// would compile and leave a zeroed slot.
constexpr SlotRow kSlotRows[colourSlotCount] = {
    {"Editor foreground", 0, 1, 0, 0, 0},
    {"Editor background", 1, 0, 255, 0, 0},
    {"Selection foreground", 2, 3, 0, 0, 0},
    {"Selection background", 3, 2, 255, 0, 0},
    {"Menu foreground", 4, 5, 0, 0, 0},
    {"Menu background", 5, 4, 255, 0, 0},
    {"Selected menu foreground", 6, 7, 0, 0, 0},
    {"Selected menu background", 7, 6, 255, 0, 0},
    {"DOS file name foreground", 8, 5, 0, 0, 0},
    {"Editor cursor", 9, 1, 0, 0, 0},
    {"Datatype editing cursor", 10, 12, 0, 0, 0},
    {"Datatype editor foreground", 11, 12, 0, 0, 0},
    {"Datatype editor background", 12, 11, 255, 0, 0},
    {"Figure foreground", 13, 0, 0, 255, 0xFF202020},
    {"Figure out of range foreg.", 14, 0, 0, 255, 0xFF202020},
    {"Selected option background", 15, 0, 255, 255, 0xFFC8C8C8},
    {"Menu shortcut foreground", 16, 15, 0, 0, 0},
    {"Console foreground", 17, 18, 0, 0, 0},
    {"Console background", 18, 17, 255, 0, 0},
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
