// The console's script language: one statement at a time, run at the prompt or from the script.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

void ExecuteStatement(std::string_view statement);

