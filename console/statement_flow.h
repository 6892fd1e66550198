// The statements that steer a running script by moving scriptPointer: exit, loop, if and else.
#pragma once
#include <optional>
#include <string>

void ExitLoop();
void RepeatLoop();
// An inline "if" whose condition holds gives back its statement, for the interpreter to run.
std::optional<std::string> RunIf(const std::string& rest);
void SkipElseBranch();
