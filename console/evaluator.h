// The console's expression evaluator: an expression text in, a value text or an error text out.
#pragma once
#include <string>
#include <string_view>

// Blanks around the expression and between its parts are ignored. Reads the console variables,
// file-mapped values and built-in functions; an error is the character 27, "e" and the message.
std::string EvaluateExpression(std::string_view expression);
