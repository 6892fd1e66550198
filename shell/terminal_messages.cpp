/*
 * Writes the banner, the usage text and fatal startup errors to the terminal in coloured pieces.
 * The last argument of TerminalText ends the line, so pieces passed with false join up into one.
 */
#include "shell/terminal_messages.h"

#include "platform/pixel_window.h"

void PrintBanner() {
    TerminalText("", kLightGrey, true);
    TerminalText("Kavel File Analyser", kBrightGreen, false);
    TerminalText(" 0.4", kWhite, false);
    TerminalText(" for ", kLightGrey, false);
    TerminalText(PlatformName(), kYellow, true);
    TerminalText("Free software under the MIT licence, by the Kavel developers", kGreen, true);
    TerminalText("", kLightGrey, true);
}

void PrintUsage() {
    TerminalText("Usage:", kLightGrey, true);
    TerminalText("kavel [new] ", kWhite, false);
    TerminalText("filename", kYellow, true);
    TerminalText("", kLightGrey, true);
    TerminalText("Use the ", kLightGrey, false);
    TerminalText("new", kWhite, false);
    TerminalText(" option to create a new file", kLightGrey, true);
    TerminalText("", kLightGrey, true);
}

void StartupFailure(std::initializer_list<std::string> lines) {
    TerminalText("", kLightGrey, true);
    for (const std::string& line : lines) TerminalText(line, kLightGrey, true);
    TerminalText("", kLightGrey, true);
    // The function is declared noreturn, so callers such as OpenInputFile need no return of their
    // own after it.
    EndProgram(1);
}
