/*
 * Edits a whole number in binary, octal, decimal or hexadecimal, right-aligned in a field that may
 * be wider than the window it is shown in. HandleKey changes the text and the cursor, a range
 * check refuses edits whose value falls outside the limits, and VisibleCells and CursorCell turn
 * the result into what is drawn. fieldText keeps exactly width characters, while cursorOffset and
 * scrollOffset count from its right end. The closing loop reads keys and redraws until Enter or
 * ESC.
 */
#include "shell/integer_field.h"

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

namespace {

constexpr char kLeftMarker = 16;
constexpr char kRightMarker = 17;


const char* PrefixOf(char base) {
    switch (base) {
    case 'B': return "&B";
    case 'O': return "&O";
    case 'H': return "&H";
    default: return "";
    }
}

// "-0" followed by more digits loses its zero, so that "-" then "0" then "5" reads "-5".
void DropZeroAfterSign(std::string& trimmed) {
    if (trimmed.size() > 2 && trimmed[0] == '-' && trimmed[1] == '0') trimmed.erase(1, 1);
}

}  // namespace

// An unknown base has no digits, so such a field takes none.
const char* DigitsOf(char base) {
    switch (base) {
    case 'B': return "01";
    case 'O': return "01234567";
    case 'D': return "0123456789";
    case 'H': return "0123456789ABCDEF";
    default: return "";
    }
}

// A leading '!' is dropped, and an empty base becomes a blank, which accepts no digits and reads
// without a prefix.
IntegerField::IntegerField(const std::string& text, uint8_t width, uint8_t window, int64_t minimum, int64_t maximum,
                           const std::string& base)
    : width(width), window(window), minimum(minimum), maximum(maximum),
      base(base.empty() ? ' ' : UpperCase(base.substr(0, 1))[0]) {
    std::string shown = !text.empty() && text[0] == '!' ? text.substr(1) : text;
    // The caller keeps the text within the width; a longer one is cut rather than overflowing the field.
    if (shown.size() > width) shown.resize(width);
    fieldText = PadLeft(shown, width);
}

int64_t IntegerField::ValueOf(const std::string& text) const {
    return static_cast<int64_t>(ReadIntegerText(PrefixOf(base) + text).Bits());
}

bool IntegerField::InRange(const std::string& text) const {
    int64_t v = ValueOf(text);
    return v >= minimum && v <= maximum;
}

IntegerField::Outcome IntegerField::HandleKey(const std::string& key) {
    if (key == kKeyEnter) return Entered;
    if (key == kKeyEscape) return Cancelled;
    if (key == kKeyRight) {
        if (cursorOffset > 0) {
            cursorOffset--;
            if (scrollOffset > cursorOffset) scrollOffset--;
        }
    } else if (key == kKeyLeft) {
        // This is the character just left of the cursor: with width 8 and cursorOffset 2 it is
        // index 5. A blank there means the number's start, so the cursor stops.
        int left = width - cursorOffset - 1;
        if (left >= 0 && fieldText[left] != ' ') {
            cursorOffset++;
            // Only window - 2 characters show, so a cursor further left scrolls: with window 6,
            // offset 5 needs scrollOffset 1.
            if (cursorOffset - scrollOffset > window - 2) scrollOffset++;
        }
    } else if (key == kKeyBackspace) {
        DeleteLeft();
    } else if (key == "-") {
        ToggleSign();
    } else if (key.size() == 1) {
        char d = UpperCase(key)[0];
        bool hexLetter = d >= 'A' && d <= 'F';
        if ((hexLetter || (d >= '0' && d <= '9')) && std::string(DigitsOf(base)).find(d) != std::string::npos)
            InsertDigit(d);
    }
    return Editing;
}

// The digit goes in left of the cursor, which keeps its distance from the right end. With width 4,
// "  12" and cursorOffset 1, typing 5 gives "  152" and then " 152". A value out of range leaves
// the field as it was.
void IntegerField::InsertDigit(char digit) {
    std::string candidate = fieldText;
    candidate.insert(static_cast<size_t>(width - cursorOffset), 1, digit);
    // A leading blank goes; in a full field the leftmost character goes, shifting the number left.
    candidate.erase(0, 1);
    if (!InRange(candidate)) return;
    std::string trimmed = TrimBlanks(candidate);
    DropZeroAfterSign(trimmed);
    // A zero typed in front of a number, or alone, is not kept.
    if (!trimmed.empty() && trimmed[0] == '0') trimmed.erase(0, 1);
    fieldText = PadLeft(trimmed, width);
}

// Deleting the last digit leaves "0" rather than an empty field; where the limits exclude 0, that
// deletion is refused.
void IntegerField::DeleteLeft() {
    int left = width - cursorOffset - 1;
    if (left < 0 || fieldText[left] == ' ') return;
    std::string candidate = " " + fieldText.substr(0, left) + fieldText.substr(left + 1);
    std::string trimmed = TrimBlanks(candidate);
    if (trimmed.empty() || trimmed == "-") candidate = PadLeft("0", width);
    if (InRange(candidate)) fieldText = candidate;
}

void IntegerField::ToggleSign() {
    std::string t = TrimBlanks(fieldText);
    if (!t.empty() && t[0] == '-') t.erase(0, 1);
    else t.insert(0, 1, '-');
    // A sign that would not fit in front of a full field is refused rather than cutting a digit off.
    if (t.size() > width || !InRange(t)) return;
    DropZeroAfterSign(t);
    fieldText = PadLeft(t, width);
    // Taking the sign away can leave the cursor past the start: "-12" with offset 3 becomes "12"
    // with offset 2.
    if (cursorOffset > t.size()) {
        cursorOffset = static_cast<uint8_t>(t.size());
        if (scrollOffset > cursorOffset) scrollOffset = cursorOffset;
    }
}

// With width 10, window 6 and scrollOffset 2, characters 4 to 7 show between the two marker cells.
// A marker appears only when text is hidden on its side.
std::string IntegerField::VisibleCells() const {
    int count = window >= 2 ? window - 2 : 0;
    int start = width - count - scrollOffset;  // 0-based index of the first visible character
    std::string cells(1, ' ');
    if (start > 0 && fieldText[start - 1] != ' ') cells[0] = kLeftMarker;
    for (int i = start; i < start + count; i++) cells += i >= 0 && i < width ? fieldText[i] : ' ';
    cells += scrollOffset > 0 ? kRightMarker : ' ';
    return cells;
}

// With the cursor at the right end this is the last cell, window - 1; the cursor line stands on
// its left edge, just after the last character.
int IntegerField::CursorCell() const { return window - 1 + scrollOffset - cursorOffset; }

void DrawIntegerField(uint16_t x, uint16_t y, const IntegerField& field) {
    FrameLock lock;
    DrawText(x, y, field.VisibleCells());
    int cursorX = x + 8 * field.CursorCell();
    DrawLine(cursorX, y, cursorX, y + 15, settings.colours[kDatatypeCursor]);
}

void EditIntegerField(uint16_t x, uint16_t y, std::string& text, uint8_t width, uint8_t window, int64_t minimum,
                      int64_t maximum, const std::string& base, int64_t& value) {
    KeyOnlyInput keyOnly;
    SetTextColours(settings.colours[kDatatypeForeground], settings.colours[kDatatypeBackground]);
    IntegerField field(text, width, window, minimum, maximum, base);
    DrawIntegerField(x, y, field);
    for (;;) {
        IdleWait();
        std::string key = ReadKey();
        if (key.empty()) continue;
        IntegerField::Outcome outcome = field.HandleKey(key);
        if (outcome == IntegerField::Entered) {
            text = field.fieldText;
            value = field.ValueOf(TrimBlanks(text));
            return;
        }
        // ESC leaves text alone but still sets value from it, so the caller gets a number either
        // way.
        if (outcome == IntegerField::Cancelled) {
            value = field.ValueOf(TrimBlanks(text));
            return;
        }
        DrawIntegerField(x, y, field);
    }
}
