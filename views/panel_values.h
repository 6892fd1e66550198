// The data panel's values: the bytes at the cursor decoded as the configured data types.
#pragma once
#include <cstddef>
#include <cstdint>

#include "shell/fixed_text.h"
#include "shell/settings.h"

constexpr size_t kPanelSourceBytes = 16;  // bytes from the cursor on that a slot may decode
constexpr size_t kPanelDisplayWidth = 20;
constexpr size_t kPanelFullWidth = 64;
constexpr char kOverflowMark = 17;

struct PanelValue {
    FixedText<kPanelDisplayWidth> display;  // right-aligned; CHR(17) in front when the text is cut
    // Right-aligned in 64 characters. One text is longer: the signed 8-byte minimum in binary has
    // 65 characters and is kept whole, so that editing it cannot write a different value.
    FixedText<kPanelFullWidth + 1> full;
    uint8_t valid = 0;  // 255 when the bytes form a value of the slot's type
};

extern PanelValue panelValues[kMaxPanelSlots];  // slot n's value is panelValues[n - 1]

// Decodes one slot from bytes[0 .. 15]. A slot whose kind, size or radix has no decoding keeps
// the texts it held; valid is then 255.
void DecodePanelValue(const PanelSlot& slot, const uint8_t* bytes, PanelValue& value);

// Fills panelValues 1 .. panelSlotCount from pageBuffer at the cursor; bytes outside the buffer
// count as 0.
void ComputePanelValues();
