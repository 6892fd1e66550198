// The console's output: lines go into the scroll-back, and show at once while the page is open.
#pragma once
#include <string>

// Adds a line to the output; while the console page is open it redraws the pane at once.
void PrintConsoleLine(const std::string& text);
// A message of a statement: printed only while echoOn is set, with an empty line after it when asked.
void ConsoleMessage(const std::string& text, bool emptyLine);
// A write that failed: printed with an empty line whatever echoOn is.
void ReportWriteFailure(const std::string& text);
