// Typing a new value into a data panel row: the bytes at the cursor become its encoding.
#pragma once
#include <cstdint>
#include <string>

#include "shell/settings.h"

// The bytes, in file order, that a panel row of `slot` writes for the text its field was left
// with by Enter (the int64 value for the integer fields, the double for the float field).
// "" for a slot whose type has no field.
std::string EncodePanelRowValue(const PanelSlot& slot, const std::string& enteredText, int64_t value,
                                double floatValue);

// Opens the row's entry field over its value and, on Enter, writes the value's bytes at cursorPos.
// Rows above panelSlotCount, and values that would not lie within the editable part, do nothing.
void EditPanelRow(uint8_t row);
