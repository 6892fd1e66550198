/*
 * Tells the kinds of console value apart from the text alone and turns texts into numbers. Most
 * kind tests look only at the first character and do not check the rest, so "1abc" counts as a
 * number text. Both number readers switch prefixes off.
 */
#include "console/value_text.h"

#include <cmath>

#include "shell/fixed_text.h"
#include "shell/number_text.h"

std::string ErrorText(std::string_view message) {
    std::string text("\x1b" "e");
    text.append(message);
    return text;
}

bool IsErrorText(std::string_view text) { return !text.empty() && text[0] == '\x1b'; }

bool IsNumberText(std::string_view text) {
    if (text.empty()) return false;
    char c = text[0];
    return (c >= '0' && c <= '9') || c == '-' || text == "nan" || text == "inf";
}

bool IsStringText(std::string_view text) { return !text.empty() && (text[0] == '"' || text[0] == '\''); }

bool IsLogicText(std::string_view text) {
    std::string word = LowerCase(TrimBlanks(text));
    return word == "true" || word == "false";
}

std::string StringCharacters(std::string_view quoted) {
    return quoted.size() >= 2 ? std::string(quoted.substr(1, quoted.size() - 2)) : "";
}

std::string ErrorMessage(std::string_view error) { return error.size() > 2 ? std::string(error.substr(2)) : ""; }

double ValueTextNumber(std::string_view text) {
    FloatTextRule rule;
    rule.prefixes = false;
    rule.exponentD = false;
    return ReadFloatText(text, rule);
}

IntegerTextValue ReadWholeNumber(std::string_view text) {
    IntegerTextRule rule;
    rule.prefixes = false;
    IntegerTextValue digits = ReadIntegerText(text, rule);
    bool exponentForm = text.find_first_of("eE") != std::string_view::npos;
    bool notFinite = text.find("nan") != std::string_view::npos || text.find("inf") != std::string_view::npos;
    // The digits of "1e+16" alone would read as 1, so such texts go through a double and give
    // 10000000000000000. Plain digits such as "12" stay on the integer path, away from double
    // rounding.
    if (!IsNumberText(text) || (!exponentForm && !notFinite)) return digits;
    double value = ValueTextNumber(text);
    IntegerTextValue whole;
    whole.negative = std::signbit(value);
    double magnitude = std::fabs(value);
    // Negated because a comparison with nan is false; nan and values from 2^63 up must not reach
    // the cast below.
    if (!(magnitude < 9223372036854775808.0)) {  // also nan
        whole.magnitude = uint64_t{1} << 63;
        whole.saturated = true;
    } else {
        whole.magnitude = static_cast<uint64_t>(magnitude);
    }
    return whole;
}
