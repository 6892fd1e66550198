// The entry point of the real programs: the arguments become one command line.
#include "platform/pixel_window.h"
#include "platform/program_entry.h"

namespace {
std::string commandLine;
}

int main(int argc, char** argv) {
    for (int i = 1; i < argc; i++) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    return KavelMain();
}

std::string CommandLineText() { return commandLine; }
