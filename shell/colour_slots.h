// The names of the 19 interface colours and the colour each one is shown against.
#pragma once
#include <cstdint>

#include "shell/fixed_text.h"

struct ColourSlot {
    FixedText<26> name;
    int16_t colourIndex = 0;         // into colours of settings
    int16_t partnerIndex = 0;        // not read when partnerFixed is set
    uint8_t isBackground = 0;        // 255: the sample draws the partner as text on this colour
    uint8_t partnerFixed = 0;        // 255: the partner is fixedPartnerColour
    uint32_t fixedPartnerColour = 0;
};

constexpr int colourSlotCount = 19;
extern ColourSlot colourSlots[colourSlotCount];  // slot n is colourSlots[n - 1]

void FillColourSlots();
