// Texts on the terminal before the window exists.
#pragma once
#include <initializer_list>
#include <string>

void PrintBanner();
void PrintUsage();
// An empty line, the lines, an empty line; then the program ends with status 1.
[[noreturn]] void StartupFailure(std::initializer_list<std::string> lines);
