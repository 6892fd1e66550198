// The console's one script: up to 2000 lines in fixed slots, linked into a list from slot 1.
#pragma once
#include <cstdint>
#include <string>

struct ScriptLine {
    std::string text;      // as typed, not trimmed
    int16_t prevLine = 0;  // 0 for the first line
    int16_t nextLine = 0;  // 0 for the last line
    uint8_t inUse = 0;     // 255 while the slot holds a line
};

constexpr int16_t kScriptSlots = 2000;

extern ScriptLine scriptLines[kScriptSlots];  // slot n is scriptLines[n - 1]
extern int16_t scriptLast;         // slot of the last line; 0 while the script is empty
extern int16_t scriptNextFree;     // slot the next new line takes
extern int16_t scriptCurrentLine;  // the editor's line being edited
extern int16_t scriptTopLine;      // the editor's line in its top row
extern int16_t scriptTopNumber;    // that line's number in the list

// Slot n (1..2000); callers check the number with ScriptSlotInUse or by the list's links.
ScriptLine& ScriptSlot(int16_t slot);
bool ScriptSlotInUse(int16_t slot);
bool ScriptFull();  // no slot left for a new line

// Appends a line after scriptLast; false (the script unchanged) when the store is full.
bool AppendScriptLine(const std::string& text);
// Links a new line right after slot `after`; its slot, or 0 (nothing changed) when the store is full.
int16_t InsertScriptLineAfter(int16_t after, const std::string& text);
// Frees every slot and puts the editor back on line 1.
void ClearScript();
