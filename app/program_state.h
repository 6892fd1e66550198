// Every piece of state the program keeps between calls, back to how a fresh start finds it.
#pragma once

void ResetProgramState();
