// The Data console page: scroll-back output, a prompt with history, and the script commands.
#pragma once
#include <cstdint>
#include <string>

// Redraws the pane; with `full` non-zero first shows the cursor in the active view and the status panel.
void RedrawConsole(uint8_t full);
// The "run" command: the script from slot 1 until it ends or Ctrl+C is pressed.
void RunConsoleScript();
// Runs until "exit" or the window's close button; the caller redraws the screen afterwards.
void RunDataConsole();
