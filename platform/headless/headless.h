// The headless backend: an in-memory frame buffer, a scripted key and mouse
// queue and a virtual clock, so that whole screens run inside a test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_window.h"

// Thrown when the program ends (EndProgram) or the script has run out.
struct HeadlessExit {
    int status;
};
struct HeadlessScriptEnd {};

// One scripted step. Keys are taken by key reads, mouse states by mouse reads;
// the other steps apply when a read reaches them.
struct ScriptStep {
    enum Kind { Key, Mouse, Hold, Release, FocusLoss, Advance, Idle } kind = Idle;
    std::string key;
    MouseState mouse;
    int scanCode = 0;
    double seconds = 0;
    int polls = 0;
};

void HeadlessReset();                                 // everything back to a fresh start
void HeadlessSetCommandLine(const std::string& line);
void HeadlessSetExecutableDir(const std::string& dir);
void HeadlessSetRandom(double value);                 // every RandomUnit() gives it; <0 real generator
void HeadlessScript(const std::vector<ScriptStep>& steps);  // appended to the queue
void HeadlessKeys(const std::string& codes);          // each byte one key; 0xFF takes the next byte too
void HeadlessMouse(int x, int y, int buttons, int wheel = 0);
void HeadlessMouseOutside();
void HeadlessSetIdleLimit(int polls);                 // empty reads before the script counts as run out
void HeadlessSetClockStep(double seconds);            // every ClockSeconds() moves the clock on by this
size_t HeadlessPendingSteps();
double HeadlessClock();
int HeadlessIdleWaits();                              // IdleWait calls since the reset; they do not move the clock

std::string HeadlessTitle();
bool HeadlessWindowOpen();
int HeadlessUnlockCount();
std::string HeadlessTerminal();                       // plain text
std::string HeadlessTerminalColoured();               // text with "{colour}" before each change
