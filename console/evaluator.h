// The console's expression evaluator: an expression text in, a value text or an error text out.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/typed_file_values.h"

// Reads element `element` of file-mapped variable `variable` (1..100) and returns its value text.
using MappedValueReader = std::string (*)(int16_t variable, int16_t element);

// Blanks around the expression and between its parts are ignored. Reads the console variables,
// file-mapped values (through `readMapped`; nullptr reads every one as "") and built-in functions;
// an error is the character 27, "e" and the message.
std::string EvaluateExpression(std::string_view expression, MappedValueReader readMapped = ReadMappedValue);
