// Process services on POSIX: clock, terminal, program path.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pixel_window.h"

std::string ExecutableDir() {
    char path[4096];
    // One byte of the buffer is left unused: readlink reports a length and writes no terminating
    // zero, so the string below is built from n.
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    std::string p(path, static_cast<size_t>(n));
    size_t slash = p.rfind('/');
    // The part before the last slash: "/opt/app/run" has it at index 8 and gives "/opt/app".
    return slash == std::string::npos ? "." : p.substr(0, slash);
}


double ClockSeconds() {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

void TerminalText(const std::string& text, int colour, bool lineEnd) {
    static const bool tty = isatty(STDOUT_FILENO);
    const char* escape = "";
    switch (colour) {
    case kGreen: escape = "\033[0;32m"; break;
    case kLightGrey: escape = "\033[0;37m"; break;
    case kBrightGreen: escape = "\033[1;32m"; break;
    case kYellow: escape = "\033[1;33m"; break;
    case kWhite: escape = "\033[1;37m"; break;
    }
    // Colour codes go out only to a terminal, so redirected output holds the plain text.
    if (tty) std::fputs(escape, stdout);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (tty) std::fputs("\033[0m", stdout);
    if (lineEnd) std::fputc('\n', stdout);
}

void EndProgram(int status) {
    // _Exit skips atexit handlers and does not have to flush stdio buffers, so pending output must
    // go out first.
    std::fflush(stdout);
    std::_Exit(status);
}
