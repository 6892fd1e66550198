/*
 * Turns the sixteen bytes at the cursor into two texts per data panel slot, a narrow one for
 * display and a wide one. ComputePanelValues copies the bytes out of the page buffer and hands
 * them to DecodePanelValue slot by slot, which picks a decoder by the slot's kind letter. A
 * decoder that accepts the slot's size and radix stores its result through SetTexts; one that does
 * not returns early and leaves the earlier texts in place. Bytes that form no Unicode character
 * are the one case that clears the valid flag.
 */
#include "views/panel_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "views/page_buffer.h"

PanelValue panelValues[kMaxPanelSlots] = {};

namespace {

// Glyphs 236 and 237 of the UI font draw an infinity sign together.
const std::string kInfinity = "\xEC\xED";
// Thirteen spaces and seven letters fill the twenty characters of the display text, so this one
// needs no padding.
const std::string kInvalidDisplay = std::string(13, ' ') + "Invalid";

// 2, 8, 10 or 16 for the radix letters, 0 for any other.
int RadixOf(const PanelSlot& slot) {
    const std::string letter = slot.radix.Get();
    if (letter == "D") return 10;
    if (letter == "H") return 16;
    if (letter == "B") return 2;
    if (letter == "O") return 8;
    return 0;
}

// The number in bytes[0 .. n-1], least significant first, or most significant first when reversed.
uint64_t BytesValue(const uint8_t* bytes, int n, bool reversed) {
    uint64_t v = 0;
    // With bytes 34 12 (hex) the plain order takes bytes[1] first and gives 0x1234; reversed takes
    // bytes[0] first and gives 0x3412.
    for (int i = 0; i < n; i++) v = v << 8 | bytes[reversed ? i : n - 1 - i];
    return v;
}

void SetTexts(PanelValue& value, const std::string& displayText, const std::string& fullText, bool mark) {
    std::string display = PadLeft(displayText.substr(0, kPanelDisplayWidth), kPanelDisplayWidth);
    // Relies on the padding above: a shorter text has a space in front and stays unmarked.
    if (mark && display[0] != ' ') display[0] = kOverflowMark;
    value.display.Set(display);
    value.full.Set(fullText.size() > kPanelFullWidth ? fullText : PadLeft(fullText, kPanelFullWidth));
}

void DecodeInteger(const PanelSlot& slot, const uint8_t* bytes, PanelValue& value) {
    const int n = slot.size;
    const int radix = RadixOf(slot);
    if ((n != 1 && n != 2 && n != 4 && n != 8) || radix == 0) return;
    const uint64_t v = BytesValue(bytes, n, slot.bigEndian != 0);
    // Eight bytes need their own case, because shifting a 64-bit one by 64 is undefined.
    const uint64_t mask = n == 8 ? ~uint64_t{0} : (uint64_t{1} << 8 * n) - 1;
    const uint64_t signBit = uint64_t{1} << (8 * n - 1);
    std::string text;
    // The magnitude comes from negating modulo 2^64 and cutting to the slot's width. One byte 0xFF
    // gives 1 and "-1"; 0x80 gives 128 and "-128". The minus sign is used in every radix, not just
    // decimal.
    if (slot.isSigned && (v & signBit))
        text = "-" + FormatDigits((0 - v) & mask, radix);
    else
        text = FormatDigits(v, radix);
    SetTexts(value, text, text, true);
}

// The C runtimes disagree on these ("-nan(ind)", "1.#INF"), so they are named here.
bool SpecialFloatText(double v, std::string& text) {
    if (std::isnan(v)) {
        text = std::signbit(v) ? "-NaN" : "NaN";
        return true;
    }
    if (std::isinf(v)) {
        text = v < 0 ? "-" + kInfinity : kInfinity;
        return true;
    }
    return false;
}

// A long double text is cut to 20 characters; an exponent part stays whole.
std::string ShortenedFloatText(const std::string& text) {
    // The mantissa gives way to the exponent: "-1.2345678901234567e-100" has 24 characters and
    // becomes "-1.234567890123e-100". Digits are dropped, not rounded.
    if (text.size() <= kPanelDisplayWidth) return text;
    const size_t e = text.find('e');
    if (e == std::string::npos) return text.substr(0, kPanelDisplayWidth);
    const std::string exponent = text.substr(e);
    return text.substr(0, kPanelDisplayWidth - exponent.size()) + exponent;
}

void DecodeFloat(const PanelSlot& slot, const uint8_t* bytes, PanelValue& value) {
    if (RadixOf(slot) != 10) return;
    std::string text;
    if (slot.size == 4) {
        // bit_cast needs equal sizes, so the 64-bit result is narrowed to 32 bits first.
        const float v = std::bit_cast<float>(static_cast<uint32_t>(BytesValue(bytes, 4, slot.bigEndian != 0)));
        if (!SpecialFloatText(v, text)) text = FormatSingle(v);
    } else if (slot.size == 8) {
        const double v = std::bit_cast<double>(BytesValue(bytes, 8, slot.bigEndian != 0));
        if (!SpecialFloatText(v, text)) text = FormatDouble(v);
    } else {
        return;
    }
    SetTexts(value, ShortenedFloatText(text), text, false);
}

void DecodeDeltaTime(const PanelSlot& slot, const uint8_t* bytes, PanelValue& value) {
    const int radix = RadixOf(slot);
    if (radix == 0) return;
    uint64_t v = 0;
    // Seven bits a byte, highest group first; a set top bit says that another byte follows, up to
    // four. 81 48 (hex) gives 1 * 128 + 72 = 200. The slot's size and byte order play no part.
    for (int j = 0; j < 4; j++) {
        v = v * 128 + (bytes[j] & 0x7F);
        if ((bytes[j] & 0x80) == 0) break;
    }
    const std::string text = FormatDigits(v, radix);
    SetTexts(value, text, text, true);
}

bool IsContinuation(uint8_t b) { return (b & 0xC0) == 0x80; }

// Overlong forms and surrogates are shown as they decode: the panel shows what the bytes say.
bool DecodeUtf8(const uint8_t* b, uint32_t& v) {
    int continuations;
    if (b[0] < 0x80) {
        v = b[0];
        return true;
    }
    if ((b[0] & 0xE0) == 0xC0) {
        v = b[0] & 0x1F;
        continuations = 1;
    } else if ((b[0] & 0xF0) == 0xE0) {
        v = b[0] & 0x0F;
        continuations = 2;
    } else if ((b[0] & 0xF8) == 0xF0) {
        v = b[0] & 0x07;
        continuations = 3;
    } else {
        return false;
    }
    for (int j = 1; j <= continuations; j++) {
        if (!IsContinuation(b[j])) return false;
        v = v * 64 + (b[j] & 0x3F);
    }
    return true;
}

// A unit outside the surrogate range stands for itself; a high surrogate must be followed by a low
// one. D83D DE00 gives 0x10000 + 61 * 1024 + 512 = 0x1F600. The byte order applies within each
// unit, while the high surrogate comes first either way.
bool DecodeUtf16(const uint8_t* b, bool bigEndian, uint32_t& v) {
    const uint32_t u = static_cast<uint32_t>(BytesValue(b, 2, bigEndian));
    if (u < 0xD800 || u > 0xDFFF) {
        v = u;
        return true;
    }
    if (u >= 0xDC00) return false;
    const uint32_t w = static_cast<uint32_t>(BytesValue(b + 2, 2, bigEndian));
    if (w < 0xDC00 || w > 0xDFFF) return false;
    v = 0x10000 + (u & 0x3FF) * 1024 + (w & 0x3FF);
    return true;
}

void DecodeUnicode(const PanelSlot& slot, const uint8_t* bytes, PanelValue& value) {
    uint32_t v = 0;
    bool valid;
    if (slot.size == 1) {
        valid = DecodeUtf8(bytes, v);
    } else if (slot.size == 2) {
        valid = DecodeUtf16(bytes, slot.bigEndian != 0, v);
    } else if (slot.size == 4) {
        v = static_cast<uint32_t>(BytesValue(bytes, 4, slot.bigEndian != 0));
        valid = v <= 0x10FFFF;
    } else {
        return;  // no encoding of that width
    }
    if (!valid) {
        value.valid = 0;
        value.display.Set(kInvalidDisplay);
        value.full.Set(PadLeft("0", kPanelFullWidth));
        return;
    }
    const int radix = RadixOf(slot);
    if (radix == 0) return;
    const std::string digits = FormatDigits(v, radix);
    // Only the display text carries the prefix; the full text holds bare digits.
    SetTexts(value, radix == 16 ? "U+" + digits : digits, digits, true);
}

}  // namespace

void DecodePanelValue(const PanelSlot& slot, const uint8_t* bytes, PanelValue& value) {
    // Set before the decoder runs, since DecodeUnicode may clear it again.
    value.valid = kOn;
    const std::string kind = slot.kind.Get();
    if (kind == "I")
        DecodeInteger(slot, bytes, value);
    else if (kind == "F")
        DecodeFloat(slot, bytes, value);
    else if (kind == "D")
        DecodeDeltaTime(slot, bytes, value);
    else if (kind == "U")
        DecodeUnicode(slot, bytes, value);
}

void ComputePanelValues() {
    const EditState& e = editState;
    // Starts as zeros, so positions skipped below count as 0.
    uint8_t bytes[kPanelSourceBytes] = {};
    for (uint64_t j = 0; j < kPanelSourceBytes; j++) {
        // Compared before subtracting: a cursor before pageTop or near 2^64 must not wrap.
        if (e.cursorPos > UINT64_MAX - j) break;
        const uint64_t position = e.cursorPos + j;
        // Skips rather than stops: with the cursor two bytes before pageTop, bytes[2] still
        // receives pageBuffer[0].
        if (position < e.pageTop) continue;
        const uint64_t index = position - e.pageTop;
        if (index < kPageBufferBytes) bytes[j] = pageBuffer[index];
    }
    const int count = std::min<int>(panelSlotCount, kMaxPanelSlots);
    for (int i = 0; i < count; i++) DecodePanelValue(panelSlots[i], bytes, panelValues[i]);
}
