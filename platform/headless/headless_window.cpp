// The headless backend: the window, input, clock and terminal of a test run.
#include "platform/headless/headless.h"

#include <deque>
#include <new>
#include <set>

#include "platform/random_generator.h"

namespace {

struct HeadlessState {
    uint32_t frame[kScreenWidth * kScreenHeight] = {};
    bool windowOpen = false;
    std::string title;
    int lockDepth = 0;
    int unlockCount = 0;
    std::deque<ScriptStep> script;
    std::set<int> held;
    MouseState mouse;
    int keyOnlyDepth = 0;      // entry fields open: key reads pass the mouse steps, as a window would
    int pressedUnread = 0;     // buttons pressed while a field was open, not yet seen by a mouse read
    bool buttonsHidden = false;
    int emptyPolls = 0;
    int idleWaits = 0;
    int idleLimit = 200;
    double clock = 1000.0;
    double clockStep = 0;
    double fixedRandom = -1;
    RandomGenerator random;
    std::string terminal;
    std::string terminalColoured;
    int terminalColour = -1;
    std::string commandLine;
    std::string executableDir = ".";
};

HeadlessState* state = new HeadlessState;

// Steps that are not read by anyone take effect as soon as a read reaches them.
void ApplyPendingSteps() {
    while (!state->script.empty()) {
        ScriptStep& s = state->script.front();
        switch (s.kind) {
        case ScriptStep::Hold: state->held.insert(s.scanCode); break;
        case ScriptStep::Release: state->held.erase(s.scanCode); break;
        case ScriptStep::FocusLoss:
            state->held.clear();
            state->mouse = MouseState{};
            break;
        case ScriptStep::Advance: state->clock += s.seconds; break;
        default: return;
        }
        state->script.pop_front();
    }
}

// Counts reads that found nothing for them; a script that has run out, or whose next
// step is never read, ends the run instead of letting a polling loop spin forever.
void CountEmptyPoll() {
    if (++state->emptyPolls > state->idleLimit) throw HeadlessScriptEnd{};
}

}  // namespace

// Rebuilt in place: a fresh allocation of the frame buffer costs more than the whole of a short
// test or fuzz run.
void HeadlessReset() {
    state->~HeadlessState();
    new (state) HeadlessState;
}

void HeadlessSetCommandLine(const std::string& line) { state->commandLine = line; }
void HeadlessSetExecutableDir(const std::string& dir) { state->executableDir = dir; }
void HeadlessSetRandom(double value) { state->fixedRandom = value; }
void HeadlessSetIdleLimit(int polls) { state->idleLimit = polls; }
void HeadlessSetClockStep(double seconds) { state->clockStep = seconds; }
size_t HeadlessPendingSteps() { return state->script.size(); }
double HeadlessClock() { return state->clock; }
int HeadlessIdleWaits() { return state->idleWaits; }

void HeadlessScript(const std::vector<ScriptStep>& steps) {
    state->script.insert(state->script.end(), steps.begin(), steps.end());
    state->emptyPolls = 0;
}

void HeadlessKeys(const std::string& codes) {
    std::vector<ScriptStep> steps;
    for (size_t i = 0; i < codes.size(); i++) {
        ScriptStep s;
        s.kind = ScriptStep::Key;
        s.key = codes.substr(i, static_cast<unsigned char>(codes[i]) == 0xFF && i + 1 < codes.size() ? 2 : 1);
        i += s.key.size() - 1;
        steps.push_back(s);
    }
    HeadlessScript(steps);
}

void HeadlessMouse(int x, int y, int buttons, int wheel) {
    ScriptStep s;
    s.kind = ScriptStep::Mouse;
    s.mouse = MouseState{x, y, wheel, buttons, 0};
    HeadlessScript({s});
}

void HeadlessMouseOutside() {
    ScriptStep s;
    s.kind = ScriptStep::Mouse;
    HeadlessScript({s});
}

std::string HeadlessTitle() { return state->title; }
bool HeadlessWindowOpen() { return state->windowOpen; }
int HeadlessUnlockCount() { return state->unlockCount; }
std::string HeadlessTerminal() { return state->terminal; }
std::string HeadlessTerminalColoured() { return state->terminalColoured; }

bool OpenPixelWindow() {
    state->windowOpen = true;
    return true;
}
void SetWindowTitle(const std::string& title) { state->title = title; }
void SetWindowIcon(const std::vector<uint32_t>&) {}
void ClosePixelWindow() { state->windowOpen = false; }
uint32_t* FrameBuffer() { return state->frame; }
void LockFrame() { state->lockDepth++; }
void UnlockFrame() {
    if (state->lockDepth > 0 && --state->lockDepth == 0) state->unlockCount++;
}
bool FrameLocked() { return state->lockDepth > 0; }

// While an entry field is open the mouse still moves and clicks: key reads take those steps.
void PassMouseSteps() {
    ApplyPendingSteps();
    while (state->keyOnlyDepth > 0 && !state->script.empty() && state->script.front().kind == ScriptStep::Mouse) {
        state->mouse = state->script.front().mouse;
        if (state->mouse.buttons > 0) state->pressedUnread |= state->mouse.buttons;
        state->script.pop_front();
        state->emptyPolls = 0;
        ApplyPendingSteps();
    }
}

std::string ReadKey() {
    state->clock += 0.001;
    PassMouseSteps();
    if (state->script.empty()) {
        CountEmptyPoll();
        return "";
    }
    ScriptStep& s = state->script.front();
    if (s.kind == ScriptStep::Idle) {
        state->emptyPolls = 0;
        if (--s.polls <= 0) state->script.pop_front();
        return "";
    }
    if (s.kind != ScriptStep::Key) {
        CountEmptyPoll();
        return "";
    }
    std::string key = s.key;
    state->script.pop_front();
    state->emptyPolls = 0;
    return key;
}

std::string WaitKey() {
    for (;;) {
        ApplyPendingSteps();
        if (state->script.empty()) throw HeadlessScriptEnd{};
        ScriptStep s = state->script.front();
        state->script.pop_front();
        if (s.kind == ScriptStep::Key) return s.key;
        if (s.kind == ScriptStep::Mouse) state->mouse = s.mouse;
    }
}

bool KeyWaiting() {
    ApplyPendingSteps();
    return !state->script.empty() && state->script.front().kind == ScriptStep::Key;
}

bool KeyHeld(int scanCode) {
    ApplyPendingSteps();
    return state->held.count(scanCode) > 0;
}

MouseState ReadMouse() {
    ApplyPendingSteps();
    if (!state->script.empty() && state->script.front().kind == ScriptStep::Mouse) {
        state->mouse = state->script.front().mouse;
        state->script.pop_front();
        state->emptyPolls = 0;
    } else {
        // Idle steps are taken by key reads; a loop that reads only the mouse while one waits
        // gets nowhere and ends the run like an exhausted script.
        CountEmptyPoll();
    }
    MouseState m = state->mouse;
    if (state->buttonsHidden && m.buttons > 0) {
        m.buttons = 0;
    } else if (m.buttons >= 0) {
        state->buttonsHidden = false;
        m.buttons |= state->pressedUnread;
    }
    state->pressedUnread = 0;
    return m;
}

// The run stays deterministic: a wait takes no virtual time, and a script that has run out is
// still noticed by the reads.
void IdleWait(double) { state->idleWaits++; }

void IdleWaitIgnoringKeys(double seconds) {
    ApplyPendingSteps();
    while (!state->script.empty() && state->script.front().kind == ScriptStep::Key) {
        state->script.pop_front();
        state->emptyPolls = 0;
        ApplyPendingSteps();
    }
    IdleWait(seconds);
}

void BeginKeyOnlyInput() { state->keyOnlyDepth++; }

void EndKeyOnlyInput() {
    if (state->keyOnlyDepth == 0 || --state->keyOnlyDepth > 0) return;
    state->pressedUnread = 0;
    state->buttonsHidden = state->mouse.buttons > 0;
}

double ClockSeconds() { return state->clock += state->clockStep; }
void SeedRandom(double seed) { state->random.Seed(seed); }
double RandomUnit() { return state->fixedRandom >= 0 ? state->fixedRandom : state->random.Next(); }

void TerminalText(const std::string& text, int colour, bool lineEnd) {
    if (colour != state->terminalColour) {
        state->terminalColoured += "{" + std::to_string(colour) + "}";
        state->terminalColour = colour;
    }
    std::string line = text + (lineEnd ? "\n" : "");
    state->terminal += line;
    state->terminalColoured += line;
}

void EndProgram(int status) { throw HeadlessExit{status}; }
std::string CommandLineText() { return state->commandLine; }
std::string ExecutableDir() { return state->executableDir; }
