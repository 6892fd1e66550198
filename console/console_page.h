// The Data console page: scroll-back output, a prompt with history, and the script commands.
#pragma once
#include <cstdint>
#include <string>

constexpr int16_t kConsoleOutputLines = 100;
constexpr int16_t kConsoleHistoryLines = 10;

extern std::string consoleOutput[kConsoleOutputLines];    // line n is consoleOutput[n - 1], 1 the newest
extern int16_t outputCount;
extern int16_t outputScrollTop;                           // output line shown at the bottom of the pane
extern std::string consoleHistory[kConsoleHistoryLines];  // entry n is consoleHistory[n - 1], 1 the latest
extern int16_t historyCount;

// Adds a line to the output; while the console page is open it redraws the pane at once.
void PrintConsoleLine(const std::string& text);
// Redraws the pane; with `full` non-zero first shows the cursor in the active view and the status panel.
void RedrawConsole(uint8_t full);
// The "run" command: the script from slot 1 until it ends or Ctrl+C is pressed.
void RunConsoleScript();
// Runs until "exit" or the window's close button; the caller redraws the screen afterwards.
void RunDataConsole();
