#include "console/value_text.h"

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

double ValueTextNumber(std::string_view text) {
    FloatTextRule rule;
    rule.prefixes = false;
    rule.exponentD = false;
    return ReadFloatText(text, rule);
}
