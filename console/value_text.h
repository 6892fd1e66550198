// Console value texts: a number is its "%.16g" text, a string keeps its quotes, a logic value is
// "True" or "False", and an error is the character 27, "e" and the message.
#pragma once
#include <string>
#include <string_view>

#include "shell/number_text.h"

std::string ErrorText(std::string_view message);
bool IsErrorText(std::string_view text);

// A text whose first character is a digit or "-", or one of the texts of a value that is not
// finite ("nan", "inf"), so that such results stay numbers wherever they come back.
bool IsNumberText(std::string_view text);
bool IsStringText(std::string_view text);  // begins with a double or single quote
std::string StringCharacters(std::string_view quoted);  // a string value without its quotes
std::string ErrorMessage(std::string_view error);        // an error text without the 27 and "e"
bool IsLogicText(std::string_view text);   // "true" or "false" in any case, blanks around ignored

// The number a value text stands for: a decimal number up to the first character that does not
// fit; a string or logic value reads 0.
double ValueTextNumber(std::string_view text);

// A whole number for a position, an index or a count: the decimal digits up to the first other
// character, but a number text in exponent form or not finite ("1e+16", "inf") stands for its
// full value, so that a huge place never reads as a small one; past 2^63 it is saturated.
IntegerTextValue ReadWholeNumber(std::string_view text);
