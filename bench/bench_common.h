// What the bench programs share: their FILE [RUNS] arguments, opening the file under analysis, a
// file of noise to work on, timing, a reference command run as a child process, a program started
// under an X server of its own, and the one-line report of a figure beside its reference.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"

constexpr uint64_t kMiB = 1024 * 1024;

// FILE [RUNS], the arguments of the benches that time one file: the runs (3 when not given, at
// least one), or 0 after printing the usage when no file is named.
inline int FileBenchRuns(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RUNS]\n", argv[0]);
        return 0;
    }
    return argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
}

// `bytes` of xorshift noise, the same bytes on every run; false when a write failed.
inline bool WriteNoiseFile(const std::filesystem::path& path, uint64_t bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::vector<uint32_t> chunk(kMiB / 4);
    uint32_t x = 2463534242u;
    for (uint64_t done = 0; done < bytes; done += kMiB) {
        for (auto& w : chunk) w = (x ^= x << 13, x ^= x >> 17, x ^= x << 5);
        out.write(reinterpret_cast<const char*>(chunk.data()),
                  static_cast<std::streamsize>(std::min(kMiB, bytes - done)));
    }
    return static_cast<bool>(out);
}

inline double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The shortest of `runs` runs: the file is in the page cache after the first.
inline double BestSeconds(int runs, const std::function<void()>& run) {
    double best = 1e30;
    for (int i = 0; i < runs; i++) best = std::min(best, Seconds(run));
    return best;
}

// A shell command with its output thrown away; false when it could not run.
inline bool RunQuiet(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) != -1; }

inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

inline bool OpenInput(const std::string& path, const std::string& dir) {
    programDir = dir + "/";
    inputPath = path;
    if (FileOpen(inputFile, path, FileMode::ReadOnly) != 0) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        return false;
    }
    editState = EditState{};
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
    editState.cursorPos = 1;
    return true;
}

inline double GigabytesPerSecond(uint64_t bytes, double seconds) { return bytes / seconds / 1e9; }

// One row: our figure, the reference's, and how ours compares (time over time, so lower is faster).
inline void ReportTimes(const char* row, double seconds, const char* reference, double referenceSeconds, uint64_t bytes) {
    std::printf("%-34s %7.3f s %6.2f GB/s | %-24s %7.3f s %6.2f GB/s | time ratio %5.2f\n", row, seconds,
                GigabytesPerSecond(bytes, seconds), reference, referenceSeconds,
                GigabytesPerSecond(bytes, referenceSeconds), seconds / referenceSeconds);
}

inline void ReportRate(const char* row, double seconds, uint64_t bytes) {
    std::printf("%-34s %7.3f s %6.2f GB/s\n", row, seconds, GigabytesPerSecond(bytes, seconds));
}

// A child in a process group of its own, its output thrown away, on `display` when one is given and
// with `keepFd` left open across the exec; its pid.
inline int Spawn(const std::vector<std::string>& argv, const std::string& display, int keepFd = -1) {
    const int pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a bench stopped early leaves no server or program behind
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (keepFd >= 0) fcntl(keepFd, F_SETFD, 0);
    if (!display.empty()) setenv("DISPLAY", display.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// Kills a spawned child with all it started.
inline void Stop(int pid) {
    if (pid <= 0) return;
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// An X server of its own, stopped with this record; "" as the display when it did not start.
struct XServer {
    int pid = 0;
    std::string display;

    XServer() {
        int ready[2];
        if (pipe(ready) != 0) return;
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", "800x600x24", "-nolisten",
                     "tcp"},
                    "", ready[1]);
        close(ready[1]);
        char number[16] = {};
        const ssize_t got = read(ready[0], number, sizeof number - 1);
        close(ready[0]);
        if (got <= 0) return;
        const std::string text(number, static_cast<size_t>(got));
        display = ":" + text.substr(0, text.find('\n'));
    }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Stop(pid); }
};
