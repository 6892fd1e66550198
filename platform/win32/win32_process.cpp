// Process services on Windows: clock, console text, program path.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pixel_window.h"

std::string ExecutableDir() {
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string p(path, n);
    // Cuts at whichever separator comes last: "C:\app\run.exe" gives "C:\app".
    size_t cut = p.find_last_of("\\/");
    return cut == std::string::npos ? "." : p.substr(0, cut);
}


double ClockSeconds() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    // FILETIME counts steps of 100 ns, so 10,000,000 ticks make one second.
    uint64_t ticks = (static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return static_cast<double>(ticks - 116444736000000000ull) * 1e-7;  // from 1601 to 1970
}

void TerminalText(const std::string& text, int colour, bool lineEnd) {
    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD mode;
    // Fails when output goes to a file or pipe, and then no colours are set.
    bool console = GetConsoleMode(out, &mode);
    // A console attribute applies to text as it arrives, so buffered text must leave before the
    // colour changes, and the new text before it is set back.
    std::fflush(stdout);
    // The console's own colour numbers are the ones the program uses.
    if (console) SetConsoleTextAttribute(out, static_cast<WORD>(colour));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (lineEnd) std::fputc('\n', stdout);
    std::fflush(stdout);
    if (console) SetConsoleTextAttribute(out, 7);
}

void EndProgram(int status) {
    std::fflush(stdout);
    std::_Exit(status);
}
