/*
 * Drives a private X server and its clients through child processes. The constructor starts Xvfb
 * and waits for the display number it reports over a pipe; until that arrives, running() is false
 * and Run and Start refuse to work. The window, input and capture methods are command lines passed
 * to Run, which gathers their output under one deadline. Programs from Start stay in started_
 * until WaitForExit or the destructor reaps them. Children lead their own process groups, so a
 * group kill by negative pid also ends their helpers.
 */
#include "tests/e2e/xvfb_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// The cast is needed because a count of seconds in floating point does not convert implicitly to
// the clock's own duration; 0.5 becomes 500 ms from now.
Clock::time_point Deadline(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Clamped at 0 because poll takes a negative time-out as "wait for ever"; a deadline already
// passed must make it return at once.
int MillisecondsLeft(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// The test's environment with `settings` ("NAME=value") put in place of any of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& settings) {
    std::vector<std::string> env;
    for (char** e = environ; *e; e++) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // Whole names are compared, so a setting for DISPLAY leaves a variable such as DISPLAY2
        // alone.
        bool replaced = std::any_of(settings.begin(), settings.end(),
                                    [&](const std::string& s) { return s.substr(0, s.find('=')) == name; });
        if (!replaced) env.push_back(entry);
    }
    env.insert(env.end(), settings.begin(), settings.end());
    return env;
}

// The pointers borrow the strings' storage, so `strings` must outlive the result and stay
// unchanged. The closing null ends the list, as exec requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Starts `argv` in a process group of its own, so that a time-out can end a whole pipeline.
int Spawn(std::vector<std::string> argv, std::vector<std::string> env, int inFd, int outFd, int errFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicates on 0, 1 and 2 lose the close-on-exec flag, so they survive in the child while
    // the O_CLOEXEC originals disappear.
    posix_spawn_file_actions_adddup2(&actions, inFd, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's pid, which is what makes kill(-pid)
    // reach it.
    posix_spawnattr_setpgroup(&attributes, 0);
    std::vector<char*> args = Pointers(argv), envp = Pointers(env);
    pid_t pid = 0;
    int failed = posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failed ? 0 : pid;
}

// Polls every 10 ms and returns the exit status, or 128 plus the signal: a SIGKILL (9) gives 137.
// The child is checked before the clock, so one that has already ended is still reported properly
// after the deadline.
int WaitUntil(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0) return -1;
        if (Clock::now() >= deadline) {
            kill(-pid, SIGKILL);
            // Reaps the killed leader, so no zombie is left and the caller need not wait for the
            // pid again.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

int OpenNull() { return open("/dev/null", O_RDWR | O_CLOEXEC); }

// What a property line of xprop holds between its outer quotes, with xprop's escapes undone.
std::string QuotedValue(const std::string& line) {
    size_t first = line.find('"'), last = line.rfind('"');
    // With a single quote mark both searches find the same place, so that counts as no value, like
    // a line without quotes.
    if (first == std::string::npos || last <= first) return "";
    std::string out;
    for (size_t i = first + 1; i < last; i++) {
        // Drops the backslash and keeps the next character as it is: a\"b becomes a"b. The bound
        // keeps the closing quote out of the result.
        if (line[i] == '\\' && i + 1 < last) i++;
        out += line[i];
    }
    return out;
}

}  // namespace

// Failure does not throw; callers have to check running().
XvfbSession::XvfbSession(int depth, bool separateIpc) {
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return;
    fcntl(ready[1], F_SETFD, 0);  // the server writes its display number here once it takes clients
    int null = OpenNull();
    std::string screen = std::to_string(width_) + "x" + std::to_string(height_) + "x" + std::to_string(depth);
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp"};
    // unshare replaces itself with the server, so the pid and the inherited pipe descriptor still
    // belong to Xvfb.
    if (separateIpc) argv.insert(argv.begin(), {"unshare", "--ipc"});
    serverPid_ = Spawn(argv, Environment({}), null, null, null);
    // With the parent's write end closed, a server that dies early gives end of file here instead
    // of using up the 15 seconds.
    close(ready[1]);
    close(null);
    std::string number;
    auto deadline = Deadline(15);
    // The number may arrive in pieces, and only the newline shows it is complete: "9" then "9\n"
    // gives ":99".
    while (serverPid_ > 0 && number.find('\n') == std::string::npos) {
        pollfd p{ready[0], POLLIN, 0};
        if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
        char buffer[32];
        ssize_t n = read(ready[0], buffer, sizeof buffer);
        if (n <= 0) break;
        number.append(buffer, static_cast<size_t>(n));
    }
    close(ready[0]);
    if (number.find('\n') != std::string::npos) display_ = ":" + number.substr(0, number.find('\n'));
}

XvfbSession::~XvfbSession() {
    // Only programs not yet waited for are still listed, so no reaped pid is signalled here.
    for (int pid : started_) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    if (serverPid_ > 0) {
        // SIGTERM comes first to let the server remove its lock file and socket.
        kill(serverPid_, SIGTERM);
        WaitUntil(serverPid_, Deadline(5));  // kills it when it does not end in time
    }
}

int XvfbSession::Run(const std::vector<std::string>& argv, std::string* output, double timeoutSeconds) {
    if (!running()) return -1;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    int null = OpenNull();
    pid_t pid = Spawn(argv, Environment({"DISPLAY=" + display_}), null, out[1], null);
    // The read loop ends at end of file, which cannot come while the parent holds a write end
    // itself.
    close(out[1]);
    close(null);
    if (pid <= 0) {
        close(out[0]);
        return -1;
    }
    auto deadline = Deadline(timeoutSeconds);
    std::string text;
    // The pipe is drained before the wait, since a child that fills it would block in write and
    // never exit.
    for (;;) {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, MillisecondsLeft(deadline)) <= 0) break;
        char buffer[65536];
        ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    close(out[0]);
    if (output) *output = text;
    // The same deadline covers reading and waiting, so after a time-out in the loop a child still
    // running is killed at once.
    return WaitUntil(pid, deadline);
}

int XvfbSession::Start(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                       const std::string& logPath) {
    if (!running()) return 0;
    int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int null = OpenNull();
    std::vector<std::string> settings = environment;
    settings.push_back("DISPLAY=" + display_);
    pid_t pid = log >= 0 ? Spawn(argv, Environment(settings), null, log, log) : 0;
    if (log >= 0) close(log);
    close(null);
    // From here the session owns the pid and must reap it.
    if (pid > 0) started_.push_back(pid);
    return pid;
}

int XvfbSession::WaitForExit(int pid, double timeoutSeconds) {
    auto it = std::find(started_.begin(), started_.end(), pid);
    if (it == started_.end()) return -1;
    // Taken off the list first because WaitUntil reaps the process; the destructor must not later
    // signal a pid the system may have reused.
    started_.erase(it);
    return WaitUntil(pid, Deadline(timeoutSeconds));
}

// --sync makes xdotool wait for a match, so the window may appear after the call. When several
// match, the first id printed is used.
std::string XvfbSession::FindWindow(const std::string& namePattern, double timeoutSeconds) {
    std::string out;
    if (Run({"xdotool", "search", "--sync", "--name", namePattern}, &out, timeoutSeconds) != 0) return "";
    return out.substr(0, out.find('\n'));
}

std::string XvfbSession::WindowText(const std::string& window, const std::string& property) {
    std::string out;
    if (Run({"xprop", "-id", window, property}, &out) != 0) return "";
    return QuotedValue(out.substr(0, out.find('\n')));
}

bool XvfbSession::Geometry(const std::string& window, WindowGeometry& geometry) {
    std::string out;
    if (Run({"xdotool", "getwindowgeometry", "--shell", window}, &out) != 0) return false;
    std::istringstream lines(out);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        int value = std::atoi(line.c_str() + eq + 1);
        if (name == "X") geometry.x = value, found++;
        if (name == "Y") geometry.y = value, found++;
        if (name == "WIDTH") geometry.width = value, found++;
        if (name == "HEIGHT") geometry.height = value, found++;
    }
    // All four values are required; on false, `geometry` may already be partly overwritten.
    return found == 4;
}

bool XvfbSession::MovePointerInto(const std::string& window, int x, int y) {
    return Run({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y)}) == 0;
}

bool XvfbSession::Key(const std::string& keyName) { return Run({"xdotool", "key", keyName}) == 0; }

bool XvfbSession::Capture(Screenshot& shot) {
    std::string rgba;
    if (Run({"/bin/sh", "-c", "xwd -root -silent | /usr/bin/convert xwd:- rgba:-"}, &rgba, 20) != 0) return false;
    size_t count = static_cast<size_t>(width_) * height_;
    // The shell reports only the last command's status, so the size is checked too: 800 x 600
    // pixels need exactly 1,920,000 bytes.
    if (rgba.size() != count * 4) return false;
    shot.width = width_;
    shot.height = height_;
    shot.pixels.resize(count);
    for (size_t i = 0; i < count; i++) {
        // Without the step through unsigned char, a byte of 0x80 or more could be sign-extended
        // and spill into the other channels.
        auto byte = [&](size_t k) { return static_cast<uint32_t>(static_cast<unsigned char>(rgba[4 * i + k])); };
        // The fourth byte is ignored and alpha forced to full: bytes 12 34 56 give 0xFF123456.
        shot.pixels[i] = 0xFF000000u | (byte(0) << 16) | (byte(1) << 8) | byte(2);
    }
    return true;
}

double ProcessCpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may itself contain spaces and parentheses, so fields are counted from the
    // last ')'.
    size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return -1;
    // After the command name: state is field 3, utime and stime are fields 14 and 15.
    std::istringstream fields(stat.substr(nameEnd + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; i++)
        if (i >= 14) ticks += std::atof(field.c_str());
    // Ticks become seconds: 250 ticks at 100 a second are 2.5.
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// mkdtemp fills in the X's in place, so `pattern` then holds the real path. Returns "" on failure;
// removing the directory is left to the caller.
std::string NewTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : "";
}
