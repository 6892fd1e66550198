/*
 * Turns numbers into text and text into numbers. Integer reading walks the text with one index:
 * blanks, prefix and sign move it on, then the digit loop runs until a character does not fit the
 * base. Floating-point reading hands a prefixed text to the integer reader and rewrites a decimal
 * one into the strict form std::from_chars accepts. Malformed input raises no error; reading ends
 * there and keeps what it has so far.
 */
#include "shell/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace {

std::string NonFiniteText(double value) {
    // A NaN compares false with every number, so its sign has to come from the sign bit.
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    return value < 0 ? "-inf" : "inf";
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int DigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = Lower(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Larger than every base in use, so the digit loop stops on this character.
    return 99;
}

size_t SkipBlanks(std::string_view text, size_t i) {
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

bool StartsWithWord(std::string_view text, size_t i, std::string_view word) {
    // Needs i <= text.size(), or the subtraction wraps; `word` must be lower case.
    if (text.size() - i < word.size()) return false;
    for (size_t k = 0; k < word.size(); ++k)
        if (Lower(text[i + k]) != word[k]) return false;
    return true;
}

// Digits of `base` from position i, accumulated by the rule; i is left on the first unfit character.
void AccumulateDigits(std::string_view text, size_t& i, unsigned base, bool saturate, IntegerTextValue& out) {
    const uint64_t max = std::numeric_limits<uint64_t>::max();
    for (; i < text.size(); ++i) {
        int d = DigitValue(text[i]);
        if (d >= static_cast<int>(base)) break;
        uint64_t digit = static_cast<uint64_t>(d);
        // Tests for overflow before multiplying, since the product itself would wrap unnoticed. In
        // base 10 with magnitude 1844674407370955161, a digit 5 still fits and gives 2^64 - 1,
        // while a 6 does not. When saturating, the loop goes on through the remaining digits, so i
        // still ends behind the whole number.
        if (out.magnitude > (max - digit) / base) {
            out.saturated = true;
            if (saturate) {
                out.magnitude = max;
                continue;
            }
        }
        out.magnitude = out.magnitude * base + digit;
    }
}

// Decimal order of magnitude of digits "int.frac" times 10^exponent: > 0 means at least 1.
long long DecimalOrder(std::string_view intDigits, std::string_view fracDigits, long long exponent) {
    // Counts the integer digits after leading zeros, so "0012" gives 2. With no such digit, the
    // zeros after the point count against the exponent: "0.00123e5" gives 5 - 2 = 3, matching the
    // three digits of 123.
    size_t lead = intDigits.find_first_not_of('0');
    if (lead != std::string_view::npos) return exponent + static_cast<long long>(intDigits.size() - lead);
    size_t zeros = fracDigits.find_first_not_of('0');
    if (zeros == std::string_view::npos) zeros = fracDigits.size();
    return exponent - static_cast<long long>(zeros);
}

}  // namespace

std::string FormatDouble(double value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16);
    return std::string(text, result.ptr);
}

std::string FormatSingle(float value) {
    if (!std::isfinite(value)) return NonFiniteText(value);
    char text[64];
    auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 7);
    std::string out(text, result.ptr);
    if (!out.empty() && out.back() == '.') out.pop_back();
    return out;
}

std::string FormatSigned(int64_t value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatUnsigned(uint64_t value) {
    char text[32];
    auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

std::string FormatDigits(uint64_t value, int radix) {
    if (radix != 2 && radix != 8 && radix != 10 && radix != 16) return "";
    // Radix 2 needs the most room, 64 digits for the largest values.
    char text[72];
    auto result = std::to_chars(text, text + sizeof text, value, radix);
    std::string out(text, result.ptr);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

int64_t IntegerTextValue::Clamped() const {
    // 2^63 is one more than the largest int64_t but exactly the size of the smallest, so returning
    // the limit at this point also avoids negating a value the type cannot hold. `saturated` is
    // tested too, because a wrapped magnitude may look small.
    const uint64_t limit = uint64_t{1} << 63;
    if (negative) {
        if (saturated || magnitude >= limit) return std::numeric_limits<int64_t>::min();
        return -static_cast<int64_t>(magnitude);
    }
    if (saturated || magnitude >= limit) return std::numeric_limits<int64_t>::max();
    return static_cast<int64_t>(magnitude);
}

IntegerTextValue ReadIntegerText(std::string_view text, const IntegerTextRule& rule) {
    IntegerTextValue out;
    size_t i = SkipBlanks(text, 0);
    unsigned base = 10;
    if (rule.prefixes && i < text.size() && text[i] == '&') {
        char letter = i + 1 < text.size() ? Lower(text[i + 1]) : '\0';
        // "&HFF" skips two characters and reads 255. In "&17" the character after "&" is already a
        // digit, so just the "&" is skipped and octal 17 reads 15.
        base = letter == 'h' ? 16 : letter == 'b' ? 2 : 8;
        i += (letter == 'h' || letter == 'b' || letter == 'o') ? 2 : 1;
        if (!rule.signAfterPrefix) {
            // No sign is looked for on this path, so "&H-1" stops at the "-" and reads 0.
            AccumulateDigits(text, i, base, rule.saturate, out);
            return out;
        }
        i = SkipBlanks(text, i);
    }
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        out.negative = text[i] == '-';
        ++i;
    }
    AccumulateDigits(text, i, base, rule.saturate, out);
    if (out.magnitude == 0) out.negative = false;
    return out;
}

double ReadFloatText(std::string_view text, const FloatTextRule& rule) {
    size_t i = SkipBlanks(text, 0);
    if (rule.prefixes && i < text.size() && text[i] == '&') {
        // Digits wrap and the bits are then taken as signed: "&H" followed by sixteen F digits
        // reads -1.
        IntegerTextRule integer{true, false, false};
        return static_cast<double>(static_cast<int64_t>(ReadIntegerText(text.substr(i), integer).Bits()));
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Three letters decide, so "infinity" matches by its beginning and whatever follows is
    // ignored.
    if (rule.specialWords && StartsWithWord(text, i, "inf"))
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (rule.specialWords && StartsWithWord(text, i, "nan"))
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    size_t intStart = i;
    while (i < text.size() && IsDigit(text[i])) ++i;
    std::string_view intDigits = text.substr(intStart, i - intStart);
    std::string_view fracDigits;
    if (i < text.size() && text[i] == '.') {
        size_t fracStart = ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        fracDigits = text.substr(fracStart, i - fracStart);
    }
    if (intDigits.empty() && fracDigits.empty()) return 0;

    long long exponent = 0;
    if (i < text.size()) {
        char e = Lower(text[i]);
        if (e == 'e' || (rule.exponentD && e == 'd')) {
            // k looks ahead so that an exponent counts only if it has a digit: "5e+" reads 5.
            size_t k = i + 1;
            bool expNegative = false;
            if (k < text.size() && (text[k] == '+' || text[k] == '-')) expNegative = text[k++] == '-';
            if (k < text.size() && IsDigit(text[k])) {
                // Far beyond any double's range, yet small enough never to overflow below.
                const long long cap = 100000000;
                for (; k < text.size() && IsDigit(text[k]); ++k)
                    if (exponent < cap) exponent = exponent * 10 + (text[k] - '0');
                if (expNegative) exponent = -exponent;
            }
        }
    }

    // std::from_chars takes neither a leading "+" nor a "D" exponent, so the text is rebuilt from
    // its parts: ".5D3" becomes "0.5e3".
    std::string normal(intDigits.empty() ? "0" : intDigits);
    if (!fracDigits.empty()) normal.append(".").append(fracDigits);
    if (exponent != 0) normal.append("e").append(FormatSigned(exponent));
    double value = 0;
    auto result = std::from_chars(normal.data(), normal.data() + normal.size(), value, std::chars_format::general);
    // std::from_chars leaves `value` unchanged when out of range, so the order of magnitude tells
    // the two cases apart: "1e400" has order 401 and gives infinity, "1e-400" has order -399 and
    // gives 0.
    if (result.ec == std::errc::result_out_of_range)
        value = DecimalOrder(intDigits, fracDigits, exponent) > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    // The sign is applied last, so "-0" keeps its negative zero.
    return negative ? -value : value;
}
