// The one-line numeric entry field: a whole number typed in binary, octal, decimal or
// hexadecimal, every keystroke refused that would leave the caller's range.
#pragma once
#include <cstdint>
#include <string>

// What the field holds while it runs; keys change it, drawing only shows it.
struct IntegerField {
    enum Outcome : uint8_t { Editing, Entered, Cancelled };

    std::string fieldText;     // the number right-aligned in exactly `width` characters
    uint8_t cursorOffset = 0;  // characters of fieldText right of the cursor
    uint8_t scrollOffset = 0;  // characters at the right end scrolled out of view
    uint8_t width = 0;
    uint8_t window = 0;        // cells on screen: a marker at each end and window - 2 digits
    int64_t minimum = 0;
    int64_t maximum = 0;
    char base = 'D';           // upper case: B, O, D or H; any other letter takes no digits

    // A start text beginning with "!" is shown without it.
    IntegerField(const std::string& text, uint8_t width, uint8_t window, int64_t minimum, int64_t maximum,
                 const std::string& base);

    Outcome HandleKey(const std::string& key);
    // The field's window - 2 visible characters between its two markers.
    std::string VisibleCells() const;
    // The cell whose left pixel column the cursor line takes, counted from the field's first cell.
    int CursorCell() const;
    // The value of a text read with this field's base prefix, as a signed 64-bit number.
    int64_t ValueOf(const std::string& text) const;

private:
    bool InRange(const std::string& text) const;
    void InsertDigit(char digit);
    void DeleteLeft();
    void ToggleSign();
};

// The digits a field of base B, O, D or H accepts, upper case; "" for any other base.
const char* DigitsOf(char base);

// The field's visible cells at (x, y) and the cursor line in its cell.
void DrawIntegerField(uint16_t x, uint16_t y, const IntegerField& field);

// Takes the keyboard until Enter or ESC. Enter leaves `text` as the edited number, right-aligned in
// `width` characters; ESC leaves it as passed. `value` is the value of the text the field ends with.

void EditIntegerField(uint16_t x, uint16_t y, std::string& text, uint8_t width, uint8_t window, int64_t minimum,
                      int64_t maximum, const std::string& base, int64_t& value);
