#include "console/statement_flow.h"

#include "console/evaluator.h"
#include "console/script_store.h"
#include "console/statement_interpreter.h"
#include "console/value_text.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"

// Typed at the prompt, with no run under way, the flow statements have no line to walk from
// and do nothing.

namespace {

std::string LineWord(int16_t slot) { return LowerCase(TrimBlanks(ScriptSlot(slot).text)); }

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool IsBlockIfLine(int16_t slot) {
    std::string line = LineWord(slot);
    return line.rfind("if ", 0) == 0 && EndsWith(line, "then");
}

// A slot's next line, 0 at the end of the list (or where a link leads out of the store).
int16_t NextOf(int16_t slot) {
    int16_t next = ScriptSlot(slot).nextLine;
    return ScriptSlotInUse(next) ? next : 0;
}

bool BlockConditionHolds(const std::string& value) {
    if (LowerCase(TrimBlanks(value)) == "true") return true;
    IntegerTextRule rule;
    rule.prefixes = false;
    return static_cast<uint32_t>(ReadIntegerText(value, rule).Bits()) != 0;
}

// Moves the run to the line that ends the branch it is in: its "endif" at depth 0, or with
// `stopAtElse` also its "else"; without one the run ends with `unclosed`.
void SkipBranch(bool stopAtElse, const char* unclosed) {
    int16_t line = scriptPointer;
    int depth = 0;
    for (;;) {
        int16_t next = NextOf(line);
        if (next == 0) {
            scriptPointer = line;
            ConsoleMessage(unclosed, true);
            return;
        }
        line = next;
        if (IsBlockIfLine(line)) {
            ++depth;
            continue;
        }
        std::string word = LineWord(line);
        if (word != "endif" && !(stopAtElse && word == "else")) continue;
        if (depth == 0) {
            scriptPointer = line;
            return;
        }
        if (word == "endif") --depth;
    }
}

// Skips a false branch: stops on its "else" or "endif" at depth 0, the run going on after it.
void SkipFalseBranch() { SkipBranch(true, "If without EndIf"); }

}  // namespace

void ExitLoop() {
    if (!ScriptSlotInUse(scriptPointer)) return;
    int16_t line = scriptPointer;
    while (NextOf(line) != 0 && LineWord(line) != "loop") line = NextOf(line);
    scriptPointer = line;
}

void RepeatLoop() {
    if (!ScriptSlotInUse(scriptPointer)) return;
    int16_t line = scriptPointer;
    while (LineWord(line) != "do") {
        int16_t previous = ScriptSlot(line).prevLine;
        if (line == 1 || !ScriptSlotInUse(previous)) {
            scriptPointer = scriptLast;
            ConsoleMessage("Loop without Do", true);
            return;
        }
        line = previous;
    }
    scriptPointer = line;
}

void RunIf(const std::string& rest) {
    if (rest.size() >= 4 && LowerCase(rest.substr(rest.size() - 4)) == "then") {
        std::string value = EvaluateExpression(rest.substr(0, rest.size() - 4));
        if (IsErrorText(value)) {
            ConsoleMessage("Invalid condition", true);
            if (ScriptSlotInUse(scriptPointer)) scriptPointer = scriptLast;
            return;
        }
        if (!BlockConditionHolds(value) && ScriptSlotInUse(scriptPointer)) SkipFalseBranch();
        return;
    }
    size_t then = rest.find("then");
    std::string condition = then == std::string::npos ? "" : rest.substr(0, then);
    // The statement begins after "then" and the one character that follows it.
    std::string statement = then == std::string::npos || then + 5 > rest.size() ? "" : rest.substr(then + 5);
    std::string value = EvaluateExpression(condition);
    if (IsErrorText(value)) {
        ConsoleMessage("Invalid condition", true);
        return;
    }
    if (LowerCase(TrimBlanks(value)) == "true") ExecuteStatement(statement);
}

void SkipElseBranch() {
    if (!ScriptSlotInUse(scriptPointer)) return;
    SkipBranch(false, "Else without EndIf");
}
