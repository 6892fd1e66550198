/*
 * Two line editors that run over an IntegerField frame, one for floating-point text and one for
 * 64-bit integers in any of four bases. The frame's text stays right-aligned in a fixed width and
 * the cursor is an offset from the right end, so width minus cursorOffset is both the insertion
 * index and the 1-based position of the character left of the cursor. Each key goes through
 * HandleKey, whose edit methods build a trimmed candidate and store it through SetText, which pads
 * it again. RunEntryField drives either field until Enter or ESC, and only Enter copies the text
 * back to the caller.
 */
#include "shell/entry_fields.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

const std::string kInfinityText = "\xEC\xED";

namespace {


// Used for measuring only: a leading "!" in the start text must not widen the field.
std::string ShownStart(const std::string& text) { return !text.empty() && text[0] == '!' ? text.substr(1) : text; }

// Takes one zero away, so "-05" becomes "-5". A bare "-0" stays, because a minus sign may be typed
// before the number's digits.
void DropZeroAfterSign(std::string& trimmed) {
    if (trimmed.size() > 2 && trimmed[0] == '-' && trimmed[1] == '0') trimmed.erase(1, 1);
}

// The cursor never stands left of the first character.
void ClampCursor(IntegerField& frame, size_t length) {
    // An offset equal to the length puts the cursor just in front of the first character. The
    // scroll offset may not exceed the cursor offset, so it follows when the cursor is pulled in.
    if (frame.cursorOffset > length) frame.cursorOffset = static_cast<uint8_t>(length);
    if (frame.scrollOffset > frame.cursorOffset) frame.scrollOffset = frame.cursorOffset;
}

// The mantissa keeps one digit before the point: "12.5" becomes "1.25". False when it has only one.
bool MovePointLeft(std::string& t, size_t mantissaStart) {
    // With mantissaStart 0, "12.5" has its point at index 2 and passes, while "1.5" has it at 1
    // and is refused. A sign shifts both by one, which is why the caller passes mantissaStart.
    size_t k = t.find('.');
    if (k == std::string::npos || k < mantissaStart + 2) return false;
    std::swap(t[k - 1], t[k]);
    return true;
}

// The limits are digit strings because no single 64-bit type holds both the unsigned maximum and
// the signed minimum. The minimum is kept without its sign and is one larger than signedMax.
struct DigitLimits {
    std::string unsignedMax, signedMax, signedMinMagnitude;
};

DigitLimits LimitsOf(char base) {
    switch (base) {
    case 'B': return {std::string(64, '1'), std::string(63, '1'), "1" + std::string(63, '0')};
    // An octal digit carries 3 bits: 21 digits cover 63 bits, and a leading 1 supplies the 64th.
    case 'O': return {"1" + std::string(21, '7'), std::string(21, '7'), "1" + std::string(21, '0')};
    case 'H': return {"FFFFFFFFFFFFFFFF", "7FFFFFFFFFFFFFFF", "8000000000000000"};
    default: return {"18446744073709551615", "9223372036854775807", "9223372036854775808"};
    }
}

}  // namespace

double FloatFieldValue(const std::string& text) {
    const std::string t = TrimBlanks(text);
    // The two patterns differ in the sign bit alone, so the sign shown in the text survives into
    // the stored bytes.
    if (t == "NaN") return std::bit_cast<double>(uint64_t{0x7FFFFFFFFFFFFFFF});
    if (t == "-NaN") return std::bit_cast<double>(~uint64_t{0});
    if (t == kInfinityText) return std::numeric_limits<double>::infinity();
    if (t == "-" + kInfinityText) return -std::numeric_limits<double>::infinity();
    return ReadFloatText(t, FloatTextRule{false, true, false});
}

FloatField::FloatField(const std::string& text, uint8_t width, uint8_t window)
    : frame(text, width, window, 0, 0, "D") {
    // A NaN or infinity to start with is replaced by the first digit too, rather than reading
    // as 0 once a digit is appended to it.
    const std::string t = Trimmed();
    specialValue = t == "NaN" || t == "-NaN" || t == kInfinityText || t == "-" + kInfinityText;
}

std::string FloatField::Trimmed() const { return TrimBlanks(frame.fieldText); }

// Text that is too long loses its end, not its beginning.
void FloatField::SetText(const std::string& trimmed) { frame.fieldText = PadLeft(trimmed.substr(0, frame.width), frame.width); }

// The "::" is needed: the member's name hides the helper of the same name.
void FloatField::ClampCursor() { ::ClampCursor(frame, Trimmed().size()); }

IntegerField::Outcome FloatField::HandleKey(const std::string& key) {
    if (key == kKeyEnter) return IntegerField::Entered;
    if (key == kKeyEscape) return IntegerField::Cancelled;
    if (key == kKeyLeft || key == kKeyRight) {
        // The arrows do nothing on NaN or infinity, so the cursor stays at the right end where the
        // "n" or "i" key put it.
        if (!specialValue) frame.HandleKey(key);
    } else if (key == "n" || key == "i") {
        // The sign carries over: "n" on "-12" gives "-NaN".
        bool negative = Trimmed().compare(0, 1, "-") == 0;
        std::string special = key == "n" ? "NaN" : kInfinityText;
        SetText(negative ? "-" + special : special);
        frame.cursorOffset = frame.scrollOffset = 0;
        specialValue = true;
    } else if (key.size() == 1 && key[0] >= '0' && key[0] <= '9') {
        InsertDigit(key[0]);
    } else if (key == "-") {
        ToggleSign();
    } else if (key == ".") {
        InsertPoint();
    } else if (key == kKeyBackspace) {
        DeleteLeft();
    }
    return IntegerField::Editing;
}

void FloatField::InsertDigit(char d) {
    const int width = frame.width;
    // A full float field refuses the digit, whereas Int64Field pushes its first character out.
    if (static_cast<int>(Trimmed().size()) >= width) return;
    if (specialValue) {
        SetText(std::string(1, d));
        specialValue = false;
        return;
    }
    const size_t at = static_cast<size_t>(width - frame.cursorOffset);
    const int p = width - frame.cursorOffset;  // 1-based position of the character left of the cursor
    const size_t e = frame.fieldText.find('e');
    std::string inserted = frame.fieldText;
    inserted.insert(at, 1, d);
    std::string t = TrimBlanks(inserted);
    if (e == std::string::npos) {
        // Typing 5 after "0" gives "05", stored as "5". "0.55" is likewise stored as ".55", which
        // has the same value.
        if (t.size() > 1 && t[0] == '0') t.erase(0, 1);
        SetText(t);
        return;
    }
    const int exponentPos = static_cast<int>(e) + 1;
    const size_t point = frame.fieldText.find('.');
    const int pointPos = point == std::string::npos ? 0 : static_cast<int>(point) + 1;
    if (p >= exponentPos) return;  // exponent digits are not typed
    const size_t mantissa = t[0] == '-' ? 1 : 0;
    bool moved = false;
    // The cursor stands directly left of the point. Typing 2 in "1.5e+3" gives "12.5e+3", which
    // becomes "1.25e+3" with the exponent unchanged; in "0.5e+3" the zero is replaced instead,
    // giving "2.5e+3".
    if (pointPos != 0 && p == pointPos - 1) {
        if (t[mantissa] == '0') t.erase(mantissa, 1);
        else moved = MovePointLeft(t, mantissa);
    } else if (pointPos != 0 && p == pointPos - 2) {
        moved = MovePointLeft(t, mantissa);
    }
    if (moved) {
        // The point has moved to the left of the typed digit, so one step right puts the cursor
        // behind that digit again: "1.2|5e+3". The point and exponent lie right of the cursor
        // here, so the offset is at least 1 and cannot wrap.
        frame.cursorOffset--;
        if (frame.scrollOffset > frame.cursorOffset) frame.scrollOffset = frame.cursorOffset;
    }
    SetText(t);
}

void FloatField::ToggleSign() {
    const size_t width = frame.width;
    std::string t = Trimmed();
    const size_t e = frame.fieldText.find('e');
    const int p = frame.width - frame.cursorOffset;
    // p is 1-based and e is an index, so a cursor directly behind the "e" already counts as being
    // in the exponent.
    if (!specialValue && e != std::string::npos && p > static_cast<int>(e)) {
        // Right of the "e": the exponent's sign.
        std::string& f = frame.fieldText;
        if (e + 1 < f.size() && (f[e + 1] == '+' || f[e + 1] == '-')) {
            f[e + 1] = f[e + 1] == '-' ? '+' : '-';
        } else if (t.size() < width) {
            // The field keeps its width: the sign goes in and a blank leaves at the front. The
            // size test above guarantees that blank.
            f.insert(e + 1, 1, '-');
            f.erase(0, 1);
        }
        return;
    }
    if (!t.empty() && t[0] == '-') {
        t.erase(0, 1);
    } else {
        size_t te = t.find('e');
        // In width 9, "1.25e+300" becomes "-1.2e+300". With a single character before the "e"
        // nothing can be spared, and the key is ignored.
        if (!specialValue && te != std::string::npos && t.size() >= width) {
            // A full field keeps its exponent whole: the mantissa's last character makes room.
            if (te < 2) return;
            t.erase(te - 1, 1);
        }
        t.insert(0, 1, '-');
        if (t.size() > width) t.resize(width);
    }
    SetText(t);
    ClampCursor();
}

void FloatField::InsertPoint() {
    if (specialValue || frame.fieldText.find('.') != std::string::npos) return;
    if (Trimmed().size() >= frame.width) return;
    const size_t e = frame.fieldText.find('e');
    const size_t at = static_cast<size_t>(frame.width - frame.cursorOffset);
    // A cursor directly before the "e" has at equal to e and still belongs to the mantissa.
    if (e != std::string::npos && at > e) return;  // no point in the exponent
    std::string inserted = frame.fieldText;
    inserted.insert(at, 1, '.');
    SetText(TrimBlanks(inserted));
}

void FloatField::DeleteLeft() {
    if (specialValue) {
        SetText("0");
        specialValue = false;
        return;
    }
    const int left = frame.width - frame.cursorOffset - 1;
    // A negative index means the cursor is at the left edge of a full field; a blank means it
    // stands in front of the first character. Neither leaves anything to delete.
    if (left < 0 || frame.fieldText[left] == ' ') return;
    std::string& f = frame.fieldText;
    const size_t e = f.find('e');
    std::string t;
    if (e != std::string::npos && (static_cast<size_t>(left) == e || (static_cast<size_t>(left) == e + 1 &&
                                                                        (f[left] == '+' || f[left] == '-')))) {
        // Without its "e" or sign the exponent's digits would join the mantissa: it goes whole.
        t = TrimBlanks(f.substr(0, e));
        frame.cursorOffset = frame.scrollOffset = 0;
    } else {
        t = TrimBlanks(f.substr(0, left) + f.substr(left + 1));
    }
    if (t.empty() || t == "-") t = "0";
    SetText(t);
    ClampCursor();
}

Int64Field::Int64Field(const std::string& text, uint8_t width, uint8_t window, uint8_t isSigned,
                       const std::string& base)
    : frame(text, static_cast<uint8_t>(std::max<size_t>(width, std::min<size_t>(ShownStart(text).size(), 255))),
            window, 0, 0, base),
      isSigned(isSigned != 0) {}

// Compares as text: after leading zeros are dropped, a shorter number is smaller, and equal
// lengths compare character by character. That relies on upper-case hexadecimal, where "9" sorts
// before "A". A signed field thus accepts "-9223372036854775808" but not the same digits without
// the minus.
bool Int64Field::InRange(const std::string& trimmed) const {
    const bool negative = !trimmed.empty() && trimmed[0] == '-';
    if (negative && !isSigned) return false;
    std::string digits = negative ? trimmed.substr(1) : trimmed;
    // For an empty or all-zero text the search finds nothing and min turns that into the whole
    // length, leaving an empty string, which is in range.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    const DigitLimits limits = LimitsOf(frame.base);
    const std::string& limit = !isSigned ? limits.unsignedMax : negative ? limits.signedMinMagnitude : limits.signedMax;
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

void Int64Field::SetText(std::string trimmed) { frame.fieldText = PadLeft(trimmed.substr(0, frame.width), frame.width); }

IntegerField::Outcome Int64Field::HandleKey(const std::string& key) {
    if (key == kKeyEnter) return IntegerField::Entered;
    if (key == kKeyEscape) return IntegerField::Cancelled;
    if (key == kKeyLeft || key == kKeyRight) {
        frame.HandleKey(key);
    } else if (key == kKeyBackspace) {
        DeleteLeft();
    } else if (key == "-") {
        if (isSigned) ToggleSign();
    } else if (key.size() == 1) {
        char d = UpperCase(key)[0];
        bool digitKey = (d >= '0' && d <= '9') || (d >= 'A' && d <= 'F');
        // The digit must also be one that DigitsOf lists for the field's base; other keys leave
        // the text alone.
        if (digitKey && std::string(DigitsOf(frame.base)).find(d) != std::string::npos) InsertDigit(d);
    }
    return IntegerField::Editing;
}

void Int64Field::InsertDigit(char d) {
    std::string candidate = frame.fieldText;
    candidate.insert(static_cast<size_t>(frame.width - frame.cursorOffset), 1, d);
    // Inserting made the text one character longer than the field. Normally a blank drops off the
    // front; in a full field of width 4, typing 5 after "1234" gives "2345".
    candidate.erase(0, 1);
    std::string t = TrimBlanks(candidate);
    // A digit that would leave the range is ignored and the field stays as it was.
    if (!InRange(t)) return;
    DropZeroAfterSign(t);
    if (!t.empty() && t[0] == '0') t.erase(0, 1);
    SetText(t);
}

void Int64Field::DeleteLeft() {
    // The cursor needs no adjustment, since its offset counts the characters to its right:
    // deleting the 2 in "12|3" leaves "1|3".
    const int left = frame.width - frame.cursorOffset - 1;
    if (left < 0 || frame.fieldText[left] == ' ') return;
    std::string t = TrimBlanks(frame.fieldText.substr(0, left) + frame.fieldText.substr(left + 1));
    if (t.empty() || t == "-") t = "0";
    SetText(t);
}

void Int64Field::ToggleSign() {
    std::string t = TrimBlanks(frame.fieldText);
    if (!t.empty() && t[0] == '-') t.erase(0, 1);
    else t.insert(0, 1, '-');
    // Removing a sign can fail as well as adding one: the signed minimum without its minus exceeds
    // the signed maximum. A field full of digits has no room for a minus.
    if (t.size() > frame.width || !InRange(t)) return;
    DropZeroAfterSign(t);
    SetText(t);
    // With the cursor in front of "-5" the offset is 2; once the sign is gone only one character
    // remains, so the offset must drop to 1.
    ClampCursor(frame, t.size());
}

namespace {

// Keys go to the field until it is left; it is drawn at the start and after every key it keeps.
// The text it holds when Enter left it goes back into `text`.
template <typename Field>
void RunEntryField(uint16_t x, uint16_t y, Field& field, std::string& text) {
    KeyOnlyInput keyOnly;
    SetTextColours(settings.colours[kDatatypeForeground], settings.colours[kDatatypeBackground]);
    DrawIntegerField(x, y, field.frame);
    for (;;) {
        std::string key = ReadKey();
        // An empty string means no key was waiting.
        if (key.empty()) {
            IdleWait();
            continue;
        }
        IntegerField::Outcome outcome = field.HandleKey(key);
        // The padded text is copied, leading blanks included, so the caller gets the full field
        // width.
        if (outcome == IntegerField::Entered) text = field.frame.fieldText;
        if (outcome != IntegerField::Editing) return;
        DrawIntegerField(x, y, field.frame);
    }
}

}  // namespace

// The value is worked out after either way of leaving; after ESC it comes from the text as passed
// in.
void EditFloatField(uint16_t x, uint16_t y, std::string& text, uint8_t width, uint8_t window, double& value) {
    FloatField field(text, width, window);
    RunEntryField(x, y, field, text);
    // A text still beginning with "!" reads as nothing, so ESC on such a start gives 0.
    value = FloatFieldValue(text.compare(0, 1, "!") == 0 ? "" : text);
}

void EditInt64Field(uint16_t x, uint16_t y, std::string& text, uint8_t width, uint8_t window, uint8_t isSigned,
                    const std::string& base) {
    Int64Field field(text, width, window, isSigned, base);
    RunEntryField(x, y, field, text);
}
