// A private X server for one test: Xvfb on a display of its own, the programs a
// test starts on it, and the X tools that find, read and type into their windows.
// Every wait has a time limit, so that a test fails instead of hanging.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xFFRRGGBB, rows top first
};

struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
};

class XvfbSession {
public:
    // `separateIpc` starts the server in an IPC namespace of its own (needs root), where it
    // offers MIT-SHM but cannot attach a client's segments, as on a remote display.
    explicit XvfbSession(int depth = 24, bool separateIpc = false);
    ~XvfbSession();  // ends the programs still running, then the server
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;

    bool running() const { return serverPid_ > 0 && !display_.empty(); }
    const std::string& display() const { return display_; }

    // Runs a command to its end with DISPLAY set: its exit status, or -1 when it
    // could not start or ran out of time (it is then killed).
    int Run(const std::vector<std::string>& argv, std::string* output = nullptr, double timeoutSeconds = 10);
    // Starts a program with DISPLAY and `environment` ("NAME=value") set, output to `logPath`; 0 on failure.
    int Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
              const std::string& logPath);
    // Exit status of a started program, 128 + signal when a signal ended it, -1 when it
    // did not end in time (it is then killed).
    int WaitForExit(int pid, double timeoutSeconds);

    std::string FindWindow(const std::string& namePattern, double timeoutSeconds = 10);  // id, "" if none
    std::string WindowText(const std::string& window, const std::string& property);     // "" when unset
    bool Geometry(const std::string& window, WindowGeometry& geometry);
    bool MovePointerInto(const std::string& window, int x, int y);
    bool Key(const std::string& keyName);  // an xdotool key name such as "Escape" or "ctrl+a"
    bool Capture(Screenshot& shot);        // the whole screen

private:
    int serverPid_ = 0;
    std::string display_;
    int width_ = 800, height_ = 600;
    std::vector<int> started_;
};

// User plus system time the process has used so far, -1 when it cannot be read.
double ProcessCpuSeconds(int pid);
// A new empty directory under the system's temporary folder.
std::string NewTempDir(const std::string& prefix);
