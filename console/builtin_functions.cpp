/*
 * Looks up the console's functions by name and runs them on text. The lookup turns a name into a
 * 1-based number; the call takes that number, splits the argument, checks the count of parts
 * against the constant table and only then computes. Results and errors both come back as text.
 * The cursor, the seek offset and the random source are read from shared state at each call.
 */
#include "console/builtin_functions.h"

#include <cmath>
#include <limits>
#include <vector>

#include "console/value_text.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/settings.h"

const BuiltinFunction builtinFunctions[kBuiltinFunctionCount] = {
    {"sqrt", 1}, {"pi", 0}, {"fptr", 0}, {"rptr", 0}, {"str", 1}, {"int", 1}, {"abs", 1}, {"rand", 0},
};

namespace {

// Text past the fifth part is dropped; no function takes more than one, so such a list is still
// refused.
constexpr size_t kMaxParts = 5;

// Parts separated by ";", each trimmed; a last part is taken only when it is not empty.
std::vector<std::string> SplitArgument(std::string_view argument) {
    std::vector<std::string> parts;
    while (parts.size() < kMaxParts) {
        size_t semicolon = argument.find(';');
        if (semicolon == std::string_view::npos) {
            std::string last = TrimBlanks(argument);
            if (!last.empty()) parts.push_back(last);
            break;
        }
        // An empty part before a semicolon counts: "4;" gives one part and suits sqrt, ";4" gives
        // two and is refused.
        parts.push_back(TrimBlanks(argument.substr(0, semicolon)));
        argument.remove_prefix(semicolon + 1);
    }
    return parts;
}

}  // namespace

int FindBuiltinFunction(std::string_view name) {
    std::string wanted = LowerCase(name);
    for (int n = 1; n <= kBuiltinFunctionCount; ++n)
        if (builtinFunctions[n - 1].name == wanted) return n;
    return 0;
}

void SetRandomSource(RandomSource source) { consoleSession.randomSource = source; }

std::string CallBuiltinFunction(int32_t index, std::string_view argument) {
    if (index < 1 || index > kBuiltinFunctionCount) return ErrorText("Invalid function");
    const BuiltinFunction& function = builtinFunctions[index - 1];
    std::vector<std::string> parts = SplitArgument(argument);
    // This check is what lets the one-parameter branches below read parts[0].
    if (parts.size() != function.paramCount) return ErrorText("Incorrect number of parameters");

    // The branches go by name, so a new table entry without a branch here ends in "Invalid
    // function".
    std::string_view name = function.name;
    if (name == "sqrt") {
        double x = ValueTextNumber(parts[0]);
        // The square root of a negative number is written "-nan" on every platform.
        if (x < 0) return FormatDouble(std::copysign(std::numeric_limits<double>::quiet_NaN(), -1.0));
        return FormatDouble(std::sqrt(x));
    }
    if (name == "pi") return "3.14159265358979";
    // A cursor of 0 means no file; it must not wrap to the largest position.
    uint64_t offset = editState.cursorPos > 0 ? editState.cursorPos - 1 : 0;
    // cursorPos counts from 1: a cursor of 1 prints 0.
    if (name == "fptr") return FormatUnsigned(offset);
    if (name == "rptr") return FormatUnsigned(offset + settings.seekOffset);
    if (name == "str") return "\"" + parts[0] + "\"";
    // Rounds down, not towards zero: -2.5 gives -3.
    if (name == "int") return FormatDouble(std::floor(ValueTextNumber(parts[0])));
    if (name == "abs") return FormatDouble(std::fabs(ValueTextNumber(parts[0])));
    if (name == "rand") return FormatDouble(consoleSession.randomSource ? consoleSession.randomSource() : RandomUnit());
    return ErrorText("Invalid function");
}
