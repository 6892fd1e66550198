/*
 * Keeps the script's lines in a fixed array and their order in slot links. Slots are handed out in
 * rising order and come back only when the whole script is cleared, so slot order and line order
 * differ once a line is inserted in the middle.
 */
#include "console/script_store.h"

ScriptLine scriptLines[kScriptSlots];
int16_t scriptLast = 0;
int16_t scriptNextFree = 1;
int16_t scriptCurrentLine = 1;
int16_t scriptTopLine = 1;
int16_t scriptTopNumber = 1;

ScriptLine& ScriptSlot(int16_t slot) { return scriptLines[slot - 1]; }

// The range is tested first, so a link of 0 is answered with false without touching the array.
bool ScriptSlotInUse(int16_t slot) { return slot >= 1 && slot <= kScriptSlots && ScriptSlot(slot).inUse != 0; }

bool ScriptFull() { return scriptLast != 0 && scriptNextFree > kScriptSlots; }

namespace {

// An empty script always begins again at slot 1.
int16_t TakeSlot() {
    int16_t n = scriptLast == 0 ? 1 : scriptNextFree;
    scriptNextFree = static_cast<int16_t>(n + 1);
    return n;
}

}  // namespace

bool AppendScriptLine(const std::string& text) {
    if (ScriptFull()) return false;
    // The first line has no predecessor to link to, so it is placed directly.
    if (scriptLast == 0) {
        int16_t n = TakeSlot();
        ScriptSlot(n) = ScriptLine{text, 0, 0, 255};
        scriptLast = n;
        return true;
    }
    return InsertScriptLineAfter(scriptLast, text) != 0;
}

int16_t InsertScriptLineAfter(int16_t after, const std::string& text) {
    if (ScriptFull() || !ScriptSlotInUse(after)) return 0;
    int16_t n = TakeSlot();
    int16_t next = ScriptSlot(after).nextLine;
    ScriptSlot(n) = ScriptLine{text, after, next, 255};
    ScriptSlot(after).nextLine = n;
    if (ScriptSlotInUse(next)) ScriptSlot(next).prevLine = n;
    if (after == scriptLast) scriptLast = n;
    return n;
}

void ClearScript() {
    for (ScriptLine& line : scriptLines) line = ScriptLine{};
    scriptLast = 0;
    // The 0 is never handed out: while scriptLast is 0, TakeSlot starts from 1 regardless.
    scriptNextFree = 0;
    scriptCurrentLine = scriptTopLine = scriptTopNumber = 1;
}
