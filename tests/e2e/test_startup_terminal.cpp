// The real program's terminal paths: they end before any window opens.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
    // The exit code, or -1 when the shell that popen started did not exit normally.
    int status;
    std::string out;
};

RunResult RunKavel(const std::string& args) {
    // The shell splits and expands args, so callers quote what must stay whole. Removing DISPLAY
    // keeps a developer's own X session out of the test, and 2>&1 is needed because popen reads
    // only standard output.
    std::string command = std::string("env -u DISPLAY '") + KAVEL_BINARY + "' " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
    // Called only after reading to end of file; closing earlier could cut the program off in
    // mid-write.
    int raw = pclose(pipe);
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out};
}

TEST(StartupTerminal, UsageAndErrorsWithTheirExitStatus) {
    const struct {
        const char* args;
        int status;
        const char* text;
    } cases[] = {
        {"", 0, "Usage:\nkavel [new] filename\n"},
        {"/?", 0, "Usage:"},
        {"'-?'", 0, "Usage:"},
        {"--HELP", 0, "Use the new option to create a new file"},
        {"/no/such/file.bin", 1, "\nFile not found or wrong file name\n"},
        {"new /no/such/dir/file.bin", 1, "Error: File could not be created ('/no/such/dir/file.bin')"},
    };
    for (const auto& c : cases) {
        RunResult r = RunKavel(c.args);
        EXPECT_EQ(r.status, c.status) << c.args;
        // Position 1, not 0: exactly one character comes before the banner.
        EXPECT_EQ(r.out.find("Kavel File Analyser 0.4 for GNU/Linux"), 1u) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.text), std::string::npos) << c.args << "\n" << r.out;
        EXPECT_EQ(r.out.find("\033["), std::string::npos) << "no colour codes when not on a terminal";
    }
}

TEST(StartupTerminal, NoDisplayIsAStartupFailure) {
    std::random_device rd;
    auto path = std::filesystem::temp_directory_path() / ("kavel-e2e-" + std::to_string(rd()));
    // The unnamed stream closes at the end of this statement, so the data is on file before the
    // program starts. With a readable file, exit status 1 cannot come from the file-not-found
    // path.
    std::ofstream(path) << "data";
    RunResult r = RunKavel("'" + path.string() + "'");
    std::filesystem::remove(path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("could not open the window"), std::string::npos) << r.out;
}

}  // namespace
