// The PANEL DATA TYPES page: the size, radix, signedness, byte order and kind of each data panel slot.
#pragma once

#include "shell/settings.h"

// Brings the slot's fields into a combination its kind can decode and names it after them.
void NormalisePanelSlot(PanelSlot& slot);

// Runs until " OK " or any key; every click changes panelSlots at once.
void RunPanelDataTypesDialog();
