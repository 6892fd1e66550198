// The console's whole state: output and history, variables, the script and the run through it.
// It outlives the console page, and one record lets a test start the console afresh in one call.
#pragma once
#include <cstdint>
#include <string>

struct ScriptLine {
    std::string text;      // as typed, not trimmed
    int16_t prevLine = 0;  // 0 for the first line
    int16_t nextLine = 0;  // 0 for the last line
    uint8_t inUse = 0;     // 255 while the slot holds a line
};

struct ConsoleVariable {
    std::string name;           // lower case
    std::string value;          // a value text; used while mappedOffset is 0
    uint64_t mappedOffset = 0;  // 0 for a plain variable; else the 1-based file position of element 0
    std::string typeName;       // data type of a file map, lower case, unchecked
};

constexpr int16_t kConsoleOutputLines = 100;
constexpr int16_t kConsoleHistoryLines = 10;
constexpr int kMaxConsoleVars = 100;
constexpr int16_t kScriptSlots = 2000;

// Where "rand" draws its numbers; nullptr is the platform's RandomUnit.
using RandomSource = double (*)();

struct ConsoleSession {
    std::string consoleOutput[kConsoleOutputLines];    // line n is consoleOutput[n - 1], 1 the newest
    int16_t outputCount = 0;
    int16_t outputScrollTop = 1;                       // output line shown at the bottom of the pane
    std::string consoleHistory[kConsoleHistoryLines];  // entry n is consoleHistory[n - 1], 1 the latest
    int16_t historyCount = 0;
    // Set by the console page while it is open, so a printed line shows at once; output printed
    // while another page runs (data synthesis) is kept, not drawn over that page.
    void (*outputShown)() = nullptr;

    uint8_t echoOn = 255;         // 255: messages are printed; 0: only the output of "echo" itself
    int16_t scriptPointer = 0;    // slot of the script line being run; 0 = none
    uint8_t redrawRequest = 0;    // 255 after a statement wrote to the file or moved the cursor

    ConsoleVariable consoleVars[kMaxConsoleVars];  // variable n is consoleVars[n - 1]
    int16_t consoleVarCount = 0;                   // variables 1..consoleVarCount are in use

    ScriptLine scriptLines[kScriptSlots];  // slot n is scriptLines[n - 1]
    int16_t scriptLast = 0;                // slot of the last line; 0 while the script is empty
    int16_t scriptNextFree = 1;            // slot the next new line takes
    int16_t scriptCurrentLine = 1;         // the editor's line being edited
    int16_t scriptTopLine = 1;             // the editor's line in its top row
    int16_t scriptTopNumber = 1;           // that line's number in the list

    RandomSource randomSource = nullptr;
};

extern ConsoleSession consoleSession;

// Everything back to the state of a fresh start.
void ResetConsoleSession();
