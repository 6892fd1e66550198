// The console's eight built-in functions.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_session.h"

struct BuiltinFunction {
    std::string_view name;  // lower case
    uint8_t paramCount;
};

constexpr int kBuiltinFunctionCount = 8;

// Function n is builtinFunctions[n - 1]; the table is constant, so start-up has nothing to fill.
extern const BuiltinFunction builtinFunctions[kBuiltinFunctionCount];

// The number 1..8 of the function of that name in any case, 0 when there is none.
int FindBuiltinFunction(std::string_view name);

// Runs function `index` (1..8) on the argument text, the value of the group after its name
// ("" when none follows); the result is a value text or an error text.
std::string CallBuiltinFunction(int32_t index, std::string_view argument);

// Where "rand" draws its numbers; nullptr restores the platform's RandomUnit.
void SetRandomSource(RandomSource source);
