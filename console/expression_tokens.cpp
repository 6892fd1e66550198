/*
 * Cuts an expression into a flat list of tokens in one pass from left to right, sharing one index
 * that each branch leaves just past the token it read. A group in parentheses or an index in
 * brackets is kept whole as one token, its inside not split. Number literals are converted on the
 * spot and get their kind; the other tokens carry their source text and stay kUnclassified. The
 * first error ends the scan, and the tokens read before it remain in the list.
 */
#include "console/expression_tokens.h"

#include <cstdint>

#include "console/value_text.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The set must be given in lower case, because only the characters of `text` are lowered before
// the search.
bool HasAnyOf(std::string_view text, std::string_view lowerCaseSet) {
    for (char c : text)
        if (lowerCaseSet.find(Lower(c)) != std::string_view::npos) return true;
    return false;
}

// Digits of `base`, already checked, accumulated in 64 bits that wrap, taken as signed.
double WrappedIntegerValue(std::string_view digits, unsigned base) {
    uint64_t value = 0;
    for (char c : digits) {
        unsigned d = IsDigit(c) ? static_cast<unsigned>(c - '0') : static_cast<unsigned>(Lower(c) - 'a' + 10);
        // Unsigned arithmetic wraps without undefined behaviour, so sixteen hex digits "f" fill
        // all 64 bits and come out as -1 after the signed cast.
        value = value * base + d;
    }
    return static_cast<double>(static_cast<int64_t>(value));
}

// A number token from position i: hex digits, one ".", and an "h" or "o" that ends it.
std::string ReadNumberToken(std::string_view text, size_t& i, ExpressionToken& token) {
    size_t start = i;
    bool point = false;
    while (i < text.size()) {
        char c = text[i];
        // The letters "b" and "d" are hex digits too, so a binary or decimal suffix is swallowed
        // here and told apart only after the loop. A second "." ends the token: "1.2.3" gives
        // "1.2" and then ".3".
        if (IsHexDigit(c)) {
            ++i;
        } else if (c == '.' && !point) {
            point = true;
            ++i;
        } else {
            if (Lower(c) == 'h' || Lower(c) == 'o') ++i;
            break;
        }
    }
    std::string_view number = text.substr(start, i - start);
    // A closing "d" marks a decimal and is dropped before the switch, so "12d" is read as "12". In
    // "1dh" the last character is "h", so there the "d" remains a hex digit.
    if (Lower(number.back()) == 'd' && number.size() > 1) number.remove_suffix(1);
    std::string_view digits = number.substr(0, number.size() - 1);
    double value = 0;
    // The last character picks the base: "0ffh" gives 255, "17o" gives 15 and "101b" gives 5.
    // `digits` is the number without that suffix, while the default case reads the whole of
    // `number`.
    switch (Lower(number.back())) {
        case 'h':
            if (point) return ErrorText("Hex only supports integers");
            value = WrappedIntegerValue(digits, 16);
            break;
        case 'o':
            if (point) return ErrorText("Octal only supports integers");
            if (HasAnyOf(digits, "89abcdef")) return ErrorText("Invalid octal number");
            value = WrappedIntegerValue(digits, 8);
            break;
        case 'b':
            if (point) return ErrorText("Binary only supports integers");
            if (HasAnyOf(digits, "23456789abcdef")) return ErrorText("Invalid binary number");
            value = WrappedIntegerValue(digits, 2);
            break;
        default: {
            // Letters left in a decimal are refused, which also rules out exponents: "1e5" is an
            // error, not 100000.
            if (HasAnyOf(number, "abcdef")) return ErrorText("Invalid decimal number");
            FloatTextRule rule{false, false, false};
            value = ReadFloatText(number, rule);
        }
    }
    token.text = FormatDouble(value);
    token.kind = kNumberToken;
    return "";
}

}  // namespace

std::string TokenizeExpression(std::string_view expression, std::vector<ExpressionToken>& tokens) {
    tokens.clear();
    std::string text = TrimBlanks(expression);
    // Blank input is refused here, so a successful call returns at least one token.
    if (text.empty()) return ErrorText("Invalid character: ''");
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == ' ') {
            ++i;
            continue;
        }
        // The test comes after blanks are skipped and before a token is read, so exactly 64 tokens
        // pass and the start of a 65th is an error.
        if (tokens.size() == kMaxExpressionTokens) return ErrorText("Expression is too long");
        ExpressionToken token;
        size_t start = i;
        if (c == '(') {
            // Depth counting finds the matching parenthesis: in "(1+(2))" it runs 1, 2, 1, 0, and
            // the scan stops at the last character. Running off the end means that the group never
            // closed.
            int depth = 0;
            for (; i < text.size(); ++i) {
                if (text[i] == '(') ++depth;
                if (text[i] == ')' && --depth == 0) break;
            }
            if (i == text.size()) return ErrorText("Unbalanced parentheses");
            token.text = text.substr(start, ++i - start);
        } else if (c == '[') {
            size_t close = text.find(']', i + 1);
            if (close == std::string::npos) return ErrorText("Expected: ]");
            i = close + 1;
            token.text = text.substr(start, i - start);
        } else if (IsLetter(c)) {
            while (++i < text.size() && (IsLetter(text[i]) || IsDigit(text[i]))) {}
            token.text = text.substr(start, i - start);
        } else if (IsDigit(c) || c == '.') {
            std::string error = ReadNumberToken(text, i, token);
            if (!error.empty()) return error;
        } else if (c == '"' || c == '\'') {
            size_t close = text.find(c, i + 1);
            if (close == std::string::npos) return ErrorText("String left open");
            i = close + 1;
            token.text = text.substr(start, i - start);
        } else if (std::string_view("+-*/^=;").find(c) != std::string_view::npos) {
            token.text = std::string(1, c);
            ++i;
        } else if (c == '<' || c == '>') {
            char next = i + 1 < text.size() ? text[i + 1] : '\0';
            // "<=", ">=" and "<>" are taken as one token of two characters, while "><" becomes two
            // tokens.
            i += (next == '=' || (c == '<' && next == '>')) ? 2 : 1;
            token.text = text.substr(start, i - start);
        } else {
            return ErrorText(std::string("Invalid character: '") + c + "'");
        }
        tokens.push_back(std::move(token));
    }
    return "";
}
