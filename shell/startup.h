// Program start: command line, program directory and the file under analysis.
#pragma once
#include <string>

bool IsUsageRequest(const std::string& commandLine);
void SetProgramDir();
void OpenInputFile();
