// The statements that steer a running script by moving scriptPointer: exit, loop, if and else.
#pragma once
#include <string>

void ExitLoop();
void RepeatLoop();
void RunIf(const std::string& rest);
void SkipElseBranch();
