// The console's one script: up to 2000 lines in fixed slots, linked into a list from slot 1.
#pragma once
#include <cstdint>
#include <string>

#include "console/console_session.h"

// Slot n (1..2000); callers check the number with ScriptSlotInUse or by the list's links.
ScriptLine& ScriptSlot(int16_t slot);
bool ScriptSlotInUse(int16_t slot);
bool ScriptFull();  // no slot left for a new line

// Appends a line after the last line; false (the script unchanged) when the store is full.
bool AppendScriptLine(const std::string& text);
// Links a new line right after slot `after`; its slot, or 0 (nothing changed) when the store is full.
int16_t InsertScriptLineAfter(int16_t after, const std::string& text);
// Frees every slot and puts the editor back on line 1.
void ClearScript();
