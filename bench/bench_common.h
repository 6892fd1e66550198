// What the bench programs share: opening the file under analysis, timing, a reference command
// run as a child process, and the one-line report of a figure beside its reference.
#pragma once
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"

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
