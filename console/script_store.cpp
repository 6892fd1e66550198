#include "console/script_store.h"

ScriptLine& ScriptSlot(int16_t slot) { return consoleSession.scriptLines[slot - 1]; }

// The range is tested first, so a link of 0 is answered with false without touching the array.
bool ScriptSlotInUse(int16_t slot) { return slot >= 1 && slot <= kScriptSlots && ScriptSlot(slot).inUse != 0; }

bool ScriptFull() { return consoleSession.scriptLast != 0 && consoleSession.scriptNextFree > kScriptSlots; }

namespace {

// An empty script always begins again at slot 1.
int16_t TakeSlot() {
    int16_t n = consoleSession.scriptLast == 0 ? 1 : consoleSession.scriptNextFree;
    consoleSession.scriptNextFree = static_cast<int16_t>(n + 1);
    return n;
}

}  // namespace

bool AppendScriptLine(const std::string& text) {
    if (ScriptFull()) return false;
    if (consoleSession.scriptLast == 0) {
        int16_t n = TakeSlot();
        ScriptSlot(n) = ScriptLine{text, 0, 0, 255};
        consoleSession.scriptLast = n;
        return true;
    }
    return InsertScriptLineAfter(consoleSession.scriptLast, text) != 0;
}

int16_t InsertScriptLineAfter(int16_t after, const std::string& text) {
    if (ScriptFull() || !ScriptSlotInUse(after)) return 0;
    int16_t n = TakeSlot();
    int16_t next = ScriptSlot(after).nextLine;
    ScriptSlot(n) = ScriptLine{text, after, next, 255};
    ScriptSlot(after).nextLine = n;
    if (ScriptSlotInUse(next)) ScriptSlot(next).prevLine = n;
    if (after == consoleSession.scriptLast) consoleSession.scriptLast = n;
    return n;
}

void ClearScript() {
    for (ScriptLine& line : consoleSession.scriptLines) line = ScriptLine{};
    consoleSession.scriptLast = 0;
    consoleSession.scriptNextFree = 0;
    consoleSession.scriptCurrentLine = consoleSession.scriptTopLine = consoleSession.scriptTopNumber = 1;
}
