// The data panel's entry fields beside the integer one: a floating-point number, and an 8-byte
// integer whose range the integer field's signed 64-bit test cannot hold.
#pragma once
#include <cstdint>
#include <string>

#include "shell/integer_field.h"

// The float field's texts for NaN and infinity, as the data panel shows them.
extern const std::string kInfinityText;  // CHR(236) + CHR(237)

// The value of a float field's text: the special texts, else a decimal number ("d" as "e"), else 0.
double FloatFieldValue(const std::string& text);

// What the float field holds while it runs. The frame (texts, cursor, scrolling, markers) is the
// integer field's; digits, the sign and the special keys are its own.
struct FloatField {
    IntegerField frame;
    bool specialValue = false;  // NaN or infinity is shown: the next digit replaces it

    FloatField(const std::string& text, uint8_t width, uint8_t window);
    IntegerField::Outcome HandleKey(const std::string& key);
    std::string Trimmed() const;

private:
    void SetText(const std::string& trimmed);
    void ClampCursor();
    void InsertDigit(char digit);
    void InsertPoint();
    void DeleteLeft();
    void ToggleSign();
};

// The 8-byte integer field: the range is tested on digit strings, so the unsigned maximum and the
// signed minimum both stay reachable in every base.
struct Int64Field {
    IntegerField frame;
    bool isSigned = false;

    // The field is widened to the start text when that is longer than `width`, so nothing is cut.
    Int64Field(const std::string& text, uint8_t width, uint8_t window, uint8_t isSigned, const std::string& base);
    IntegerField::Outcome HandleKey(const std::string& key);
    bool InRange(const std::string& trimmed) const;

private:
    void SetText(std::string trimmed);
    void InsertDigit(char digit);
    void DeleteLeft();
    void ToggleSign();
};

// Both take the keyboard until Enter or ESC, as the integer field does. Enter leaves `text` as the
// edited number right-aligned in the field's width; ESC leaves it as passed.
void EditFloatField(uint16_t x, uint16_t y, std::string& text, uint8_t width, uint8_t window, double& value);
void EditInt64Field(uint16_t x, uint16_t y, std::string& text, uint8_t width, uint8_t window, uint8_t isSigned,
                    const std::string& base);
