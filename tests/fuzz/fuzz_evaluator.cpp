// Arbitrary bytes as an expression: the evaluator must answer with a value text or an error
// text, never crash, hang, or read outside its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/builtin_functions.h"
#include "console/console_variables.h"
#include "console/evaluator.h"
#include "shell/edit_state.h"

namespace {

// A word map whose odd elements read as an unknown type, like a map of a type the console lacks.
std::string FuzzMappedRead(int16_t variable, int16_t element) {
    if (variable < 1 || variable > consoleSession.consoleVarCount) std::abort();
    if (element % 2) return "";
    return std::to_string(element * 3);
}

double FuzzRandom() { return 0.5; }

void SetUpVariables() {
    const ConsoleVariable variables[] = {
        {"a", "1", 0, ""},         {"b", "-2.5", 0, ""},  {"s", "'text'", 0, ""},
        {"q", "\"it's\"", 0, ""},  {"t", "True", 0, ""},  {"n", "-nan", 0, ""},
        {"m", "", 11, "word"},     {"i", "1e+20", 0, ""},
    };
    consoleSession.consoleVarCount = 0;
    for (const ConsoleVariable& v : variables) consoleSession.consoleVars[consoleSession.consoleVarCount++] = v;
    SetRandomSource(FuzzRandom);
    editState.cursorPos = 17;
}

// Every result is an error, or begins like one of the value kinds.
bool LooksLikeValueText(const std::string& text) {
    if (text.empty()) return false;
    char c = text[0];
    return c == '\x1b' || (c >= '0' && c <= '9') || c == '-' || c == '"' || c == '\'' || c == 'T' || c == 'F' ||
           c == 'i' || c == 'n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (SetUpVariables(), true);
    (void)ready;
    std::string expression(reinterpret_cast<const char*>(data), size);
    std::string result = EvaluateExpression(expression, FuzzMappedRead);
    if (!LooksLikeValueText(result)) std::abort();
    if (result[0] == '\x1b' && (result.size() < 2 || result[1] != 'e')) std::abort();
    return 0;
}
