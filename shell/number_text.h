// Number texts: the one place where numbers become texts and texts become numbers.
// Built on std::to_chars and std::from_chars, so no locale is consulted and every platform
// gives the same texts; values that are not finite are "nan", "-nan", "inf" and "-inf".
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

std::string FormatDouble(double value);       // as "%.16g"
std::string FormatSingle(float value);        // as "%.7g", a trailing "." removed
std::string FormatSigned(int64_t value);      // as "%lld"
std::string FormatUnsigned(uint64_t value);   // as "%llu"
// Digits of an unsigned value in radix 2, 8, 10 or 16: upper case, no prefix, no leading zeros.
std::string FormatDigits(uint64_t value, int radix);

// The value of a number text: leading blanks skipped; with prefixes, "&H" hexadecimal, "&B" binary,
// "&O" or a bare "&" octal (either case); otherwise a decimal number with an optional sign.
// Reading stops at the first character that does not fit; a text without a number reads 0.
struct IntegerTextRule {
    bool prefixes = true;
    bool signAfterPrefix = true;  // blanks and one "+" or "-" may follow a prefix
    bool saturate = true;         // a magnitude beyond 2^64 - 1 gives 2^64 - 1; else it wraps
};

struct IntegerTextValue {
    uint64_t magnitude = 0;
    bool negative = false;
    bool saturated = false;  // the digits went beyond 2^64 - 1

    uint64_t Bits() const { return negative ? 0 - magnitude : magnitude; }  // modulo 2^64
    int64_t Clamped() const;  // the value itself, clamped to the signed 64-bit range
};

IntegerTextValue ReadIntegerText(std::string_view text, const IntegerTextRule& rule = {});

struct FloatTextRule {
    bool prefixes = true;      // prefixed digits read as a wrapping signed 64-bit integer
    bool exponentD = true;     // "D" and "d" introduce an exponent as "E" and "e" do
    bool specialWords = true;  // "inf", "infinity" and "nan" in either case, after an optional sign
};

// A decimal floating-point number: optional sign, digits with at most one ".", optional exponent.
// A text beginning "0x" reads 0. Out-of-range magnitudes read as infinity or zero.
double ReadFloatText(std::string_view text, const FloatTextRule& rule = {});
