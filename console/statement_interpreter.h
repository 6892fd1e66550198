// The console's script language: one statement at a time, run at the prompt or from the script.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

extern uint8_t echoOn;         // 255: messages are printed; 0: only the output of "echo" itself
extern int16_t scriptPointer;  // slot of the script line being run; 0 = none
extern uint8_t redrawRequest;  // 255 after a statement wrote to the file or moved the cursor

void ExecuteStatement(std::string_view statement);

// A message of a statement: printed only while echoOn is set, with an empty line after it when asked.
void ConsoleMessage(const std::string& text, bool emptyLine);
// A write that failed: printed with an empty line whatever echoOn is.
void ReportWriteFailure(const std::string& text);
