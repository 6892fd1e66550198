#include "console/statement_flow.h"

#include "console/evaluator.h"
#include "console/script_store.h"
#include "console/console_output.h"
#include "console/console_session.h"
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
    int16_t line = consoleSession.scriptPointer;
    int depth = 0;
    for (;;) {
        int16_t next = NextOf(line);
        if (next == 0) {
            consoleSession.scriptPointer = line;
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
            consoleSession.scriptPointer = line;
            return;
        }
        if (word == "endif") --depth;
    }
}

// Skips a false branch: stops on its "else" or "endif" at depth 0, the run going on after it.
void SkipFalseBranch() { SkipBranch(true, "If without EndIf"); }

}  // namespace

void ExitLoop() {
    if (!ScriptSlotInUse(consoleSession.scriptPointer)) return;
    int16_t line = consoleSession.scriptPointer;
    while (NextOf(line) != 0 && LineWord(line) != "loop") line = NextOf(line);
    consoleSession.scriptPointer = line;
}

void RepeatLoop() {
    if (!ScriptSlotInUse(consoleSession.scriptPointer)) return;
    int16_t line = consoleSession.scriptPointer;
    while (LineWord(line) != "do") {
        int16_t previous = ScriptSlot(line).prevLine;
        if (line == 1 || !ScriptSlotInUse(previous)) {
            consoleSession.scriptPointer = consoleSession.scriptLast;
            ConsoleMessage("Loop without Do", true);
            return;
        }
        line = previous;
    }
    consoleSession.scriptPointer = line;
}

std::optional<std::string> RunIf(const std::string& rest) {
    if (rest.size() >= 4 && LowerCase(rest.substr(rest.size() - 4)) == "then") {
        std::string value = EvaluateExpression(rest.substr(0, rest.size() - 4));
        if (IsErrorText(value)) {
            ConsoleMessage("Invalid condition", true);
            if (ScriptSlotInUse(consoleSession.scriptPointer)) consoleSession.scriptPointer = consoleSession.scriptLast;
            return std::nullopt;
        }
        if (!BlockConditionHolds(value) && ScriptSlotInUse(consoleSession.scriptPointer)) SkipFalseBranch();
        return std::nullopt;
    }
    size_t then = rest.find("then");
    std::string condition = then == std::string::npos ? "" : rest.substr(0, then);
    // The statement begins after "then" and the one character that follows it.
    std::string statement = then == std::string::npos || then + 5 > rest.size() ? "" : rest.substr(then + 5);
    std::string value = EvaluateExpression(condition);
    if (IsErrorText(value)) {
        ConsoleMessage("Invalid condition", true);
        return std::nullopt;
    }
    if (LowerCase(TrimBlanks(value)) != "true") return std::nullopt;
    return statement;
}

void SkipElseBranch() {
    if (!ScriptSlotInUse(consoleSession.scriptPointer)) return;
    SkipBranch(false, "Else without EndIf");
}
