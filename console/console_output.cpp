#include "console/console_output.h"

#include "console/console_session.h"

void PrintConsoleLine(const std::string& text) {
    ConsoleSession& s = consoleSession;
    if (s.outputCount < kConsoleOutputLines) ++s.outputCount;
    for (int k = s.outputCount; k >= 2; --k) s.consoleOutput[k - 1] = s.consoleOutput[k - 2];
    s.consoleOutput[0] = text;
    if (s.outputShown) s.outputShown();
}

void ConsoleMessage(const std::string& text, bool emptyLine) {
    if (!consoleSession.echoOn) return;
    PrintConsoleLine(text);
    if (emptyLine) PrintConsoleLine("");
}

void ReportWriteFailure(const std::string& text) {
    // A write that did not reach the file is never hidden, whatever the echo switch says.
    PrintConsoleLine(text);
    PrintConsoleLine("");
}
