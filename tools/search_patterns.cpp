// The typed find and replacement texts as byte patterns: the text itself, or one number in
// every integer width and byte order that holds it and in both floating-point formats.
#include <cmath>
#include <cstring>

#include "shell/file_utils.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "tools/search_runner.h"

namespace {

// 2^63, the first value above the int64_t range. The largest int64_t has no exact double, so the
// upper bound is tested with < against this one.
constexpr double kTwoTo63 = 9223372036854775808.0;

// Keeps only the lowest `bytes` bytes, low byte first, so a negative number keeps its two's
// complement form: -2 in two bytes is FE FF. Higher bits are dropped silently, so a row must first
// check that the number fits.
std::string LittleEndian(uint64_t bits, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    return out;
}

// Rounds to the nearest float before taking the bits. The row's limit on the magnitude has to be
// checked first, because converting a double beyond float's range is undefined.
std::string SingleBytes(double v) {
    float f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return LittleEndian(bits, 4);
}

std::string DoubleBytes(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return LittleEndian(bits, 8);
}

// `integer` stays 0 when fitsInt64 is false, so without that test 1.5 would pass as 0.
bool IntegerWithin(const SearchNumber& n, int64_t low, int64_t high) {
    return n.fitsInt64 && n.integer >= low && n.integer <= high;
}

// Reversed rows have null function pointers, so `reversed` must be tested before either is called.
struct NumericRow {
    const char* typeName;
    bool (*qualifies)(const SearchNumber&);
    std::string (*encode)(const SearchNumber&);
    bool reversed;  // the bytes of the row before it, big-endian
};

// A reversed entry must directly follow its base, as it is built from the row pushed last. The
// limits admit signed and unsigned readings of a width: 200 and -56 both qualify as Byte, and both
// give C8.
const NumericRow kNumericRows[] = {
    {"QWord", [](const SearchNumber& n) { return n.fitsInt64; },
     [](const SearchNumber& n) { return LittleEndian(static_cast<uint64_t>(n.integer), 8); }, false},
    {"BE QWord", nullptr, nullptr, true},
    {"DWord", [](const SearchNumber& n) { return IntegerWithin(n, -2147483648LL, 4294967295LL); },
     [](const SearchNumber& n) { return LittleEndian(static_cast<uint64_t>(n.integer), 4); }, false},
    {"BE DWord", nullptr, nullptr, true},
    // -32768 is left out on purpose: it has no Word rows.
    {"Word", [](const SearchNumber& n) { return IntegerWithin(n, -32767, 65535); },
     [](const SearchNumber& n) { return LittleEndian(static_cast<uint64_t>(n.integer), 2); }, false},
    {"BE Word", nullptr, nullptr, true},
    {"Byte", [](const SearchNumber& n) { return IntegerWithin(n, -128, 255); },
     [](const SearchNumber& n) { return LittleEndian(static_cast<uint64_t>(n.integer), 1); }, false},
    {"32bit Float", [](const SearchNumber& n) { return std::fabs(n.value) <= 3.402823e38; },
     [](const SearchNumber& n) { return SingleBytes(n.value); }, false},
    {"64bit Float", [](const SearchNumber&) { return true; },
     [](const SearchNumber& n) { return DoubleBytes(n.value); }, false},
};

}  // namespace

SearchNumber ReadSearchNumber(const std::string& text) {
    std::string t = TrimBlanks(text);
    std::string prefixed;
    char last = t.empty() ? '\0' : LowerCase(t.substr(t.size() - 1))[0];
    if (last == 'h') prefixed = "&H" + t;
    else if (last == 'o') prefixed = "&" + t;
    else if (last == 'b') prefixed = "&B" + t;
    else if (!t.empty() && t[0] == '&') prefixed = t;

    SearchNumber n;
    if (!prefixed.empty()) {
        // Prefixed digits wrap in 64 bits and are taken as signed, so sixteen F digits read -1;
        // a sign after the prefix counts, so -10h reads -16.
        IntegerTextRule rule{true, true, false};
        n.integer = static_cast<int64_t>(ReadIntegerText(prefixed, rule).Bits());
        n.value = static_cast<double>(n.integer);
        n.whole = n.fitsInt64 = true;
        return n;
    }
    n.value = ReadFloatText(t);
    // floor leaves an infinity unchanged, so isfinite is what keeps it from counting as whole.
    n.whole = std::isfinite(n.value) && n.value == std::floor(n.value);
    if (!n.whole) return n;
    // A plain run of digits keeps every digit, which a double cannot hold near the 64-bit limits.
    IntegerTextRule digitsOnly{false, false, true};
    IntegerTextValue exact = ReadIntegerText(t, digitsOnly);
    // A negative magnitude may reach 2^63, a positive one must stay below it.
    const uint64_t limit = uint64_t{1} << 63;
    bool exactFits = !exact.saturated && (exact.negative ? exact.magnitude <= limit : exact.magnitude < limit);
    // The exact digits count only if they round to the same double. 9007199254740993 is kept this
    // way, although its double is 9007199254740992.
    if (exactFits && static_cast<double>(exact.Clamped()) == n.value) {
        n.integer = exact.Clamped();
        n.fitsInt64 = true;
    } else if (n.value >= -kTwoTo63 && n.value < kTwoTo63) {
        // The range test comes first because casting a double outside int64_t is undefined.
        n.integer = static_cast<int64_t>(n.value);
        n.fitsInt64 = true;
    }
    return n;
}

std::vector<SearchRow> BuildSearchRows(const std::string& findText, const std::string& replaceText,
                                       uint8_t numeric, uint8_t replacing) {
    std::vector<SearchRow> rows;
    if (!numeric) {
        rows.push_back({findText, replaceText, "String"});
        return rows;
    }
    SearchNumber v = ReadSearchNumber(findText);
    // Without a replacement, w repeats v, so the double check below changes nothing.
    SearchNumber w = replacing ? ReadSearchNumber(replaceText) : v;
    bool previousTaken = false;
    for (const NumericRow& kind : kNumericRows) {
        if (kind.reversed) {
            if (previousTaken) {
                // The new row is built completely from `base` before push_back can move the
                // vector's storage and leave the reference dangling.
                const SearchRow& base = rows.back();
                rows.push_back({ReverseString(base.findBytes), ReverseString(base.replaceBytes), kind.typeName});
            }
            continue;
        }
        // Both numbers must fit the width, so the two patterns of a row have equal length. Finding
        // 5 and replacing it with 300 gives no Byte row.
        previousTaken = kind.qualifies(v) && kind.qualifies(w);
        if (previousTaken)
            rows.push_back({kind.encode(v), replacing ? kind.encode(w) : std::string(), kind.typeName});
    }
    return rows;
}
