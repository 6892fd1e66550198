#include "console/console_variables.h"

#include "shell/fixed_text.h"

int16_t FindVariable(std::string_view name) {
    std::string wanted = LowerCase(name);
    int16_t count = consoleSession.consoleVarCount < kMaxConsoleVars ? consoleSession.consoleVarCount : kMaxConsoleVars;
    for (int16_t n = 1; n <= count; ++n)
        if (consoleSession.consoleVars[n - 1].name == wanted) return n;  // names are stored in lower case
    return 0;
}
