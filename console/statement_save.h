// The statement "save": the script written as a text file that the user names.
#pragma once
#include <string>

void SaveScript(const std::string& rest);
