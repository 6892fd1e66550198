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

// Where each interface colour sits in the colours of settings.
constexpr int kEditorForeground = 0;
constexpr int kEditorBackground = 1;
constexpr int kSelectionForeground = 2;
constexpr int kSelectionBackground = 3;
constexpr int kMenuForeground = 4;
constexpr int kMenuBackground = 5;
constexpr int kSelectedMenuForeground = 6;
constexpr int kSelectedMenuBackground = 7;
constexpr int kFileNameForeground = 8;
constexpr int kEditorCursor = 9;
constexpr int kDatatypeCursor = 10;
constexpr int kDatatypeForeground = 11;
constexpr int kDatatypeBackground = 12;
constexpr int kFigureForeground = 13;
constexpr int kFigureOutOfRange = 14;
constexpr int kSelectedOptionBackground = 15;
constexpr int kMenuShortcutForeground = 16;
constexpr int kConsoleForeground = 17;
constexpr int kConsoleBackground = 18;

constexpr int colourSlotCount = 19;
extern ColourSlot colourSlots[colourSlotCount];  // slot n is colourSlots[n - 1]

void FillColourSlots();
