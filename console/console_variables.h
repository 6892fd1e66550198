// The console's variable table: plain variables hold a value text, file maps a place and a type.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_session.h"

// The number 1..consoleVarCount of the first variable of that name in any case, 0 when there is none.
int16_t FindVariable(std::string_view name);
