#include "console/evaluator.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "console/builtin_functions.h"
#include "console/console_variables.h"
#include "console/expression_tokens.h"
#include "console/value_text.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"

namespace {

// Groups, argument groups and indexes recurse; the limits keep hostile input from exhausting
// the stack or, through texts that grow at every level, the memory.
constexpr int kMaxDepth = 64;
// Limits a repeated string only; joined strings meet kMaxResultLength when Evaluate builds its
// result.
constexpr int64_t kMaxStringLength = 32767;
constexpr size_t kMaxResultLength = 65536;

using Tokens = std::vector<ExpressionToken>;

// Declared ahead because the methods of Evaluation call it for groups, arguments and indexes,
// while it creates an Evaluation itself.
std::string Evaluate(std::string_view expression, int depth, MappedValueReader readMapped);

const char* const operatorWords[] = {"mod", "not", "and", "or", "xor"};

bool IsOperatorWord(std::string_view text) {
    std::string word = LowerCase(text);
    for (const char* w : operatorWords)
        if (word == w) return true;
    return false;
}

// `op` must be given in lower case; the token may be in any case, so "MOD" matches "mod". The
// whole text is compared, so "<" does not match a "<=" token.
bool IsOperator(const ExpressionToken& token, std::string_view op) {
    return token.kind == kOperatorToken && (token.text == op || LowerCase(token.text) == op);
}

// A joined or repeated string takes double quotes, or single ones when it holds a double quote.
std::string QuoteString(const std::string& characters, std::string& error) {
    if (characters.find('"') == std::string::npos) return "\"" + characters + "\"";
    if (characters.find('\'') == std::string::npos) return "'" + characters + "'";
    error = ErrorText("Cannot concatenate strings. Both quotes present.");
    return "";
}

// Kind of a text that came back from a built-in function or a variable: number, string or none.
char ValueKind(const std::string& text) {
    // There is no branch for logic values, so ResolveGroup has to test for them before it asks
    // here.
    if (IsNumberText(text)) return kNumberToken;
    if (IsStringText(text)) return kStringToken;
    return kUnclassified;
}

// Half to even, as the console rounds every number that becomes an integer.
double RoundHalfEven(double x) {
    // 2.5 has low 2, which is even, and stays 2; 3.5 has low 3 and becomes 4. For -2.5 low is -3,
    // fmod gives -1, and the result is -2.
    double low = std::floor(x);
    double rest = x - low;
    if (rest > 0.5 || (rest == 0.5 && std::fmod(low, 2.0) != 0)) return low + 1;
    return low;
}

// The upper bound is exclusive because 2^63 is a double but no int64_t. NaN fails both
// comparisons, so it is refused as well.
bool FitsInt64(double x) { return x >= -9223372036854775808.0 && x < 9223372036854775808.0; }

// Replaces the operator at k and its two operands with the result, which takes the left place.
void ReplaceBinary(Tokens& tokens, size_t k, std::string text, char kind) {
    // For 1 + 2 with k at 1, slot 0 becomes 3 and slots 1 and 2 are erased. The list is two
    // shorter and whatever followed now stands at k, so callers step k back after the call. Needs
    // HasBinaryOperands(k).
    tokens[k - 1].text = std::move(text);
    tokens[k - 1].kind = kind;
    tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k), tokens.begin() + static_cast<std::ptrdiff_t>(k + 2));
}

// The state of one nesting level. It works on the caller's token list by reference, and its passes
// rely on each other: the later ones expect the kinds that Resolve sets and Validate checks.
// Merging keeps one token for the result, so a list that starts with a token never becomes empty.
class Evaluation {
public:
    Evaluation(Tokens& tokens, int depth, MappedValueReader readMapped)
        : tokens(tokens), depth(depth), readMapped(readMapped) {}

    std::string Resolve();
    std::string Validate();
    std::string ApplySigns();
    std::string PowerPass();
    std::string MultiplicativePass();
    std::string AdditivePass();
    std::string RepetitionPass();
    std::string ConcatenationPass();
    std::string ComparisonPass();
    std::string NegationPass();
    std::string LogicalPass();

private:
    std::string ResolveGroup(ExpressionToken& token);
    std::string ResolveName(size_t k);
    std::string ResolveVariable(size_t k, int16_t variable);
    bool HasBinaryOperands(size_t k) const { return k >= 1 && k + 1 < tokens.size(); }

    Tokens& tokens;
    int depth;
    MappedValueReader readMapped;
};

std::string Evaluation::Resolve() {
    // The size is read again on each turn, because ResolveName may erase the argument or index
    // after k. Numbers must arrive already classified; a digit would fall through to ResolveName
    // and be taken for a variable name.
    for (size_t k = 0; k < tokens.size(); ++k) {
        ExpressionToken& token = tokens[k];
        if (token.kind != kUnclassified) continue;
        char c = token.text[0];
        std::string error;
        if (c == '"' || c == '\'') token.kind = kStringToken;
        else if (c == '[') token.kind = kIndexToken;
        else if (c == '(') error = ResolveGroup(token);
        else if (std::string_view("+-*/^><=;").find(c) != std::string_view::npos) token.kind = kOperatorToken;
        else error = ResolveName(k);
        if (!error.empty()) return error;
    }
    return "";
}

std::string Evaluation::ResolveGroup(ExpressionToken& token) {
    // The token text still includes its parentheses, which are cut off here. The group then
    // becomes a single value token, so in (1+2)*3 the later passes see 3*3.
    std::string result = Evaluate(std::string_view(token.text).substr(1, token.text.size() - 2), depth + 1, readMapped);
    if (IsLogicText(result)) token.kind = kLogicToken;
    else if (IsErrorText(result)) return result;
    else if ((token.kind = ValueKind(result)) == kUnclassified) return ErrorText("Internal error");
    token.text = std::move(result);
    return "";
}

std::string Evaluation::ResolveName(size_t k) {
    ExpressionToken& token = tokens[k];
    // Operator words are tested before functions and functions before variables, so a variable
    // that shares such a name cannot be read in an expression.
    if (IsOperatorWord(token.text)) {
        token.kind = kOperatorToken;
        return "";
    }
    if (int function = FindBuiltinFunction(token.text)) {
        std::string argument;
        if (k + 1 < tokens.size() && tokens[k + 1].text[0] == '(') {
            // The text is passed with its parentheses, so the inner call meets it as a group and
            // recurses once more. A function call with an argument thus uses two levels of
            // kMaxDepth, a plain group one. Without a group the argument stays "", which suits
            // functions with no parameters.
            argument = Evaluate(tokens[k + 1].text, depth + 1, readMapped);
            if (IsErrorText(argument)) return argument;
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
        }
        std::string result = CallBuiltinFunction(function, argument);
        if (IsErrorText(result)) return result;
        // The text is moved in only after its kind is known, so the later passes never meet a
        // function name.
        if ((tokens[k].kind = ValueKind(result)) == kUnclassified) return ErrorText("Internal error");
        tokens[k].text = std::move(result);
        return "";
    }
    if (int16_t variable = FindVariable(token.text)) return ResolveVariable(k, variable);
    return ErrorText("Undefined variable: " + token.text);
}

std::string Evaluation::ResolveVariable(size_t k, int16_t variable) {
    int64_t element = 0;
    if (k + 1 < tokens.size() && tokens[k + 1].text[0] == '[') {
        const std::string& index = tokens[k + 1].text;
        std::string result = Evaluate(std::string_view(index).substr(1, index.size() - 2), depth + 1, readMapped);
        if (IsErrorText(result)) return result;
        element = ReadWholeNumber(result).Clamped();
        if (element < std::numeric_limits<int16_t>::min() || element > std::numeric_limits<int16_t>::max())
            return ErrorText("Index out of range");
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
    std::string value;
    if (consoleSession.consoleVars[variable - 1].mappedOffset != 0) {
        value = readMapped ? readMapped(variable, static_cast<int16_t>(element)) : std::string();
        if (IsErrorText(value)) return value;
    } else {
        // An index walks along the table in creation order; it may not leave the variables in use.
        int64_t entry = variable + element;
        int64_t inUse = consoleSession.consoleVarCount < kMaxConsoleVars ? consoleSession.consoleVarCount : kMaxConsoleVars;
        if (entry < 1 || entry > inUse) return ErrorText("Index out of range");
        value = consoleSession.consoleVars[entry - 1].value;
    }
    ExpressionToken& token = tokens[k];
    if ((token.kind = ValueKind(value)) == kUnclassified) return ErrorText("Invalid value type: " + value);
    token.text = std::move(value);
    return "";
}

std::string Evaluation::Validate() {
    // Catches what Resolve could only label: an index that follows no variable, as in 5[1], is
    // still an index token and ends as "Unknown object". A ";" is accepted, though no later pass
    // merges it.
    for (const ExpressionToken& token : tokens) {
        if (token.kind == kOperatorToken) {
            if (std::string_view("+-*/^>=<=<>;").find(token.text) == std::string_view::npos &&
                !IsOperatorWord(token.text))
                return ErrorText("Unknown operator");
        } else if (token.kind != kStringToken && token.kind != kNumberToken && token.kind != kLogicToken) {
            return ErrorText("Unknown object");
        }
    }
    return "";
}

// A sign binds tighter than any operator, "^" included, so -2^2 is 4.
std::string Evaluation::ApplySigns() {
    // Goes from right to left so that stacked signs collapse from the inside: in 2--3 the second
    // minus makes -3, and the first stays for AdditivePass, which gives 5. Starting at the last
    // token but one guarantees that tokens[k + 1] exists.
    for (size_t k = tokens.size() - 1; k-- > 0;) {
        bool minus = IsOperator(tokens[k], "-");
        if (!minus && !IsOperator(tokens[k], "+")) continue;
        // After a value the sign is a binary operator; it is unary only at the start or after
        // another operator.
        if (k > 0 && tokens[k - 1].kind != kOperatorToken) continue;
        if (tokens[k + 1].kind != kNumberToken)
            return ErrorText(minus ? "Expected number after minus" : "Expected number after plus");
        tokens[k].text = minus ? FormatDouble(-ValueTextNumber(tokens[k + 1].text)) : tokens[k + 1].text;
        tokens[k].kind = kNumberToken;
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
    // With the signs gone, "not" is the only operator that may still open an expression. These two
    // checks also ensure that the first and last tokens cannot be binary operators.
    if (tokens.front().kind == kOperatorToken && !IsOperator(tokens.front(), "not"))
        return ErrorText("Illegal as unary: " + tokens.front().text);
    if (tokens.back().kind == kOperatorToken) return ErrorText("Expression ends in operator");
    return "";
}

std::string Evaluation::PowerPass() {
    // Right to left makes the operator right-associative: 2^3^2 first becomes 2^9 and then 512.
    for (size_t k = tokens.size(); k-- > 1;) {
        if (!IsOperator(tokens[k], "^") || !HasBinaryOperands(k)) continue;
        if (tokens[k - 1].kind != kNumberToken || tokens[k + 1].kind != kNumberToken)
            return ErrorText("Non-numeric operand for power");
        double x = ValueTextNumber(tokens[k - 1].text);
        double y = ValueTextNumber(tokens[k + 1].text);
        // For finite operands std::pow would answer these three cases with 1, infinity and NaN;
        // the console reports an error instead.
        if (x == 0 && y == 0) return ErrorText("Power undetermined: 0 ^ 0");
        if (x == 0 && y < 0) return ErrorText("Division by zero");
        if (x < 0 && y != std::floor(y)) return ErrorText("Power is not real");
        ReplaceBinary(tokens, k, FormatDouble(std::pow(x, y)), kNumberToken);
        --k;  // the result stands at k - 1; the next operator to look at is left of it
    }
    return "";
}

// Works from left to right, with *, / and mod on one level. Two numbers side by side are
// multiplied on the same level, so 6/2 3 becomes 3 3 and then 9.
std::string Evaluation::MultiplicativePass() {
    size_t k = 0;
    while (k < tokens.size()) {
        bool times = IsOperator(tokens[k], "*"), divide = IsOperator(tokens[k], "/");
        bool modulus = IsOperator(tokens[k], "mod");
        if ((times || divide || modulus) && HasBinaryOperands(k)) {
            if (tokens[k - 1].kind != kNumberToken || tokens[k + 1].kind != kNumberToken)
                return ErrorText(times    ? "Non-numeric operand for multiplication"
                                 : divide ? "Non-numeric operand for division"
                                          : "Non-numeric operand for modulus");
            double x = ValueTextNumber(tokens[k - 1].text);
            double y = ValueTextNumber(tokens[k + 1].text);
            std::string result;
            if (times) {
                result = FormatDouble(x * y);
            } else if (divide) {
                if (y == 0) return ErrorText("Division by zero");
                result = FormatDouble(x / y);
            } else {
                // Both operands are rounded before the zero test, so a divisor of 0.5 becomes 0
                // and counts as a division by zero, while 5 mod 2.5 is 5 mod 2, which is 1.
                double a = RoundHalfEven(x), b = RoundHalfEven(y);
                if (b == 0) return ErrorText("Division by zero");
                if (!FitsInt64(a) || !FitsInt64(b)) return ErrorText("Modulus operand out of range");
                int64_t dividend = static_cast<int64_t>(a), divisor = static_cast<int64_t>(b);
                // The smallest int64_t divided by -1 overflows, also for the remainder, and the
                // remainder by -1 is 0 anyway. Otherwise the result has the sign of the dividend:
                // -7 mod 3 is -1.
                result = FormatSigned(divisor == -1 ? 0 : dividend % divisor);
            }
            ReplaceBinary(tokens, k, std::move(result), kNumberToken);
            --k;
            continue;
        }
        if (tokens[k].kind == kNumberToken && k + 1 < tokens.size() && tokens[k + 1].kind == kNumberToken) {
            double product = ValueTextNumber(tokens[k].text) * ValueTextNumber(tokens[k + 1].text);
            tokens[k].text = FormatDouble(product);
            tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
            // k stays put, so a third number in a row joins the product, and an operator after it
            // finds the product as its left operand.
            continue;
        }
        ++k;
    }
    return "";
}

std::string Evaluation::AdditivePass() {
    for (size_t k = 0; k < tokens.size(); ++k) {
        bool plus = IsOperator(tokens[k], "+");
        if ((!plus && !IsOperator(tokens[k], "-")) || !HasBinaryOperands(k)) continue;
        if (tokens[k - 1].kind != kNumberToken || tokens[k + 1].kind != kNumberToken)
            return ErrorText(plus ? "Non-numeric operand for addition" : "Non-numeric operand for substraction");
        double x = ValueTextNumber(tokens[k - 1].text);
        double y = ValueTextNumber(tokens[k + 1].text);
        ReplaceBinary(tokens, k, FormatDouble(plus ? x + y : x - y), kNumberToken);
        // Together with the loop's ++k this returns to the slot after the result: 1-2-3 becomes
        // -1-3 and then -4.
        --k;
    }
    return "";
}

// A number directly before a string repeats it: 3 "ab" gives "ababab". Running after the
// arithmetic lets 1+2 "a" give "aaa". A count of 0 or below gives an empty string.
std::string Evaluation::RepetitionPass() {
    for (size_t k = 0; k + 1 < tokens.size();) {
        if (tokens[k].kind != kNumberToken || tokens[k + 1].kind != kStringToken) {
            ++k;
            continue;
        }
        // A count beyond the 32-bit range stays at its limit instead of wrapping to a small one.
        int64_t count = ReadWholeNumber(tokens[k].text).Clamped();
        count = std::clamp<int64_t>(count, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        std::string characters = StringCharacters(tokens[k + 1].text);
        // Checked before anything is built, so an excessive count costs no memory. The clamp above
        // keeps the product within 64 bits.
        if (count > 0 && count * static_cast<int64_t>(characters.size()) > kMaxStringLength)
            return ErrorText("String is too long");
        // An empty string passes the length check with a count of up to 2147483647, so the loop is
        // skipped for it.
        std::string repeated;
        if (!characters.empty())
            for (int64_t n = 0; n < count; ++n) repeated += characters;
        std::string error;
        std::string quoted = QuoteString(repeated, error);
        if (!error.empty()) return error;
        tokens[k].text = std::move(quoted);
        tokens[k].kind = kStringToken;
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
    return "";
}

std::string Evaluation::ConcatenationPass() {
    // k moves on only when nothing was joined, so a run of strings collapses into its first token.
    // Quotes are taken off and chosen anew at each join, as the two parts may use different ones.
    for (size_t k = 0; k + 1 < tokens.size();) {
        if (tokens[k].kind != kStringToken || tokens[k + 1].kind != kStringToken) {
            ++k;
            continue;
        }
        std::string error;
        std::string quoted = QuoteString(StringCharacters(tokens[k].text) + StringCharacters(tokens[k + 1].text), error);
        if (!error.empty()) return error;
        tokens[k].text = std::move(quoted);
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
    return "";
}

// Strings order by their bytes as unsigned values; a prefix is smaller than the longer text.
int CompareStrings(const std::string& a, const std::string& b) {
    // memcmp sees only the common length; when that part is equal, the lengths decide.
    size_t n = a.size() < b.size() ? a.size() : b.size();
    int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0) return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

std::string Evaluation::ComparisonPass() {
    // The position here is the index into both `answers` arrays, and ComparisonPass treats
    // positions above 1 as ordering; all of them must change together.
    static const char* const comparisons[] = {"=", "<>", ">", "<", ">=", "<="};
    for (size_t k = 0; k < tokens.size(); ++k) {
        int which = -1;
        for (int c = 0; c < 6; ++c)
            if (IsOperator(tokens[k], comparisons[c])) which = c;
        if (which < 0 || !HasBinaryOperands(k)) continue;
        const ExpressionToken& left = tokens[k - 1];
        const ExpressionToken& right = tokens[k + 1];
        char kind = left.kind;
        // Chains run from left to right on logic results: 1=1=True compares True with True, while
        // 3>2>1 would compare True with 1 and is refused.
        if (kind != right.kind || (kind != kNumberToken && kind != kStringToken && kind != kLogicToken))
            return ErrorText("Cannot compare");
        bool result = false;
        if (kind == kNumberToken) {
            double x = ValueTextNumber(left.text), y = ValueTextNumber(right.text);
            bool answers[] = {x == y, x != y, x > y, x < y, x >= y, x <= y};
            result = answers[which];
        } else if (kind == kStringToken) {
            int c = CompareStrings(StringCharacters(left.text), StringCharacters(right.text));
            bool answers[] = {c == 0, c != 0, c > 0, c < 0, c >= 0, c <= 0};
            result = answers[which];
        } else {
            // Logic values have no order, so only "=" and "<>" are allowed.
            if (which > 1) return ErrorText("Cannot compare");
            bool same = LowerCase(TrimBlanks(left.text)) == LowerCase(TrimBlanks(right.text));
            result = which == 0 ? same : !same;
        }
        ReplaceBinary(tokens, k, result ? "True" : "False", kLogicToken);
        --k;
    }
    return "";
}

std::string Evaluation::NegationPass() {
    // Right to left lets "not not True" resolve from the inside. Running after the comparisons and
    // before "and", "or" and "xor" makes "not 1=2 and 1=1" mean (not 1=2) and 1=1.
    for (size_t k = tokens.size() - 1; k-- > 0;) {
        if (!IsOperator(tokens[k], "not")) continue;
        if (tokens[k + 1].kind != kLogicToken) return ErrorText("Cannot negate non-logic expression");
        tokens[k].text = LowerCase(TrimBlanks(tokens[k + 1].text)) == "false" ? "True" : "False";
        tokens[k].kind = kLogicToken;
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(k + 1));
    }
    return "";
}

std::string Evaluation::LogicalPass() {
    // The three operators share one level and group from the left: True or True and False first
    // becomes True and False, and ends as False.
    for (size_t k = 0; k < tokens.size(); ++k) {
        bool conjunction = IsOperator(tokens[k], "and"), disjunction = IsOperator(tokens[k], "or");
        bool exclusive = IsOperator(tokens[k], "xor");
        if ((!conjunction && !disjunction && !exclusive) || !HasBinaryOperands(k)) continue;
        if (tokens[k - 1].kind != kLogicToken || tokens[k + 1].kind != kLogicToken)
            return ErrorText(conjunction ? "AND cannot operate between non-logical expressions"
                             : disjunction ? "OR cannot operate between non-logical expressions"
                                           : "XOR cannot operate between non-logical expressions");
        bool x = LowerCase(TrimBlanks(tokens[k - 1].text)) == "true";
        bool y = LowerCase(TrimBlanks(tokens[k + 1].text)) == "true";
        bool result = conjunction ? (x && y) : disjunction ? (x || y) : (x != y);
        ReplaceBinary(tokens, k, result ? "True" : "False", kLogicToken);
        --k;
    }
    return "";
}

std::string Evaluate(std::string_view expression, int depth, MappedValueReader readMapped) {
    // The outermost expression has depth 0, so 64 levels below it are allowed.
    if (depth > kMaxDepth) return ErrorText("Expression is nested too deeply");
    Tokens tokens;
    std::string error = TokenizeExpression(expression, tokens);
    if (!error.empty()) return error;
    Evaluation evaluation(tokens, depth, readMapped);
    using Step = std::string (Evaluation::*)();
    // The order is binding: Resolve must come first, and a pass placed earlier binds its operator
    // tighter.
    static const Step steps[] = {
        &Evaluation::Resolve,        &Evaluation::Validate,          &Evaluation::ApplySigns,
        &Evaluation::PowerPass,      &Evaluation::MultiplicativePass, &Evaluation::AdditivePass,
        &Evaluation::RepetitionPass, &Evaluation::ConcatenationPass, &Evaluation::ComparisonPass,
        &Evaluation::NegationPass,   &Evaluation::LogicalPass,
    };
    for (Step step : steps) {
        error = (evaluation.*step)();
        if (!error.empty()) return error;
    }
    std::string result;
    // Usually one token is left. Tokens that no pass merged are joined as they stand, so 1;2 comes
    // out as 1;2. The length is checked before each append, which also bounds what a nested level
    // can hand back to the one above.
    for (const ExpressionToken& token : tokens) {
        if (result.size() + token.text.size() > kMaxResultLength) return ErrorText("Result is too long");
        result += token.text;
    }
    return result;
}

}  // namespace

std::string EvaluateExpression(std::string_view expression, MappedValueReader readMapped) {
    return Evaluate(expression, 0, readMapped);
}
