// The one-line text editor of the console prompt, the script editor and the synthesis formula:
// a model that keys change, and a loop that only shows it.
#pragma once
#include <cstdint>
#include <string>

constexpr char kMouseChangedKey = static_cast<char>(253);  // the buttons or the wheel changed

// The text as it is being edited, in a window of `visible` cells scrolled by `scroll` characters.
struct TextFieldModel {
    std::string text;
    int16_t cursor = 0;
    int scroll = 0;
    uint16_t visible = 0;
    uint16_t maxLength = 0;  // characters
};

// The model of `text` with the cursor put within it and the window scrolled to show it.
TextFieldModel StartTextField(const std::string& text, int16_t cursor, uint16_t visible, uint16_t maxLength);
// One key: a character, Backspace, Left, Right, Home, End or Delete; false for any other key,
// which ends the edit.
bool TextFieldKey(TextFieldModel& field, const std::string& key);
// A click on cell `cell` of the window puts the cursor there, at most after the last character.
void TextFieldClick(TextFieldModel& field, int cell);

// Edits `text` in place at pixel (x, y) in a window of `visible` cells, at most `maxLength`
// characters, in the current font and text colours; `besideField`, when given, is called on every
// pass (the view's cursor blinks on beside the field). Returns the key it does not handle itself
// (Enter, ESC, Up, Down, ...) or kMouseChangedKey; on ESC the text is left as it was.
std::string EditTextField(uint16_t x, uint16_t y, int16_t& cursor, std::string& text, uint16_t visible,
                          uint16_t maxLength, void (*besideField)() = nullptr);

// The cells the field shows for a text scrolled by `scroll` characters, padded to `visible` cells.
std::string TextFieldWindow(const std::string& text, int scroll, int visible);
