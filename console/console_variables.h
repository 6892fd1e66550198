// The console's variable table: plain variables hold a value text, file maps a place and a type.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

struct ConsoleVariable {
    std::string name;           // lower case
    std::string value;          // a value text; used while mappedOffset is 0
    uint64_t mappedOffset = 0;  // 0 for a plain variable; else the 1-based file position of element 0
    std::string typeName;       // data type of a file map, lower case, unchecked
};

constexpr int kMaxConsoleVars = 100;

extern ConsoleVariable consoleVars[kMaxConsoleVars];  // variable n is consoleVars[n - 1]
extern int16_t consoleVarCount;                       // variables 1..consoleVarCount are in use

// The number 1..consoleVarCount of the first variable of that name in any case, 0 when there is none.
int16_t FindVariable(std::string_view name);
