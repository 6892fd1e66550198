// The one-line text editor of the console prompt, the script editor and the synthesis formula.
#pragma once
#include <cstdint>
#include <string>

constexpr char kMouseChangedKey = static_cast<char>(253);  // the buttons or the wheel changed

// Edits `text` in place at pixel (x, y) in a window of `visible` cells, at most `maxLength`
// characters, in the current font and text colours. Returns the key it does not handle itself
// (Enter, ESC, Up, Down, ...) or kMouseChangedKey; on ESC the text is left as it was.
std::string EditTextField(uint16_t x, uint16_t y, int16_t& cursor, std::string& text, uint16_t visible,
                          uint16_t maxLength);

// The cells the field shows for a text scrolled by `scroll` characters, padded to `visible` cells.
std::string TextFieldWindow(const std::string& text, int scroll, int visible);
