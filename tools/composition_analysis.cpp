/*
 * Runs the page as one polling loop around a CompositionPage, which holds the running count and
 * the flags that say what must be redrawn or restarted. Each pass draws the changed options,
 * advances the progress, counts, redraws the chart or the figures, and then reads button, keys and
 * mouse. Input handlers only change state and raise flags; the loop does the work, so a change of
 * range or width ends in Restart before anything more is counted. Large ranges are counted by
 * worker threads whose totals are copied in, smaller ones on the page's own thread.
 */
#include "tools/composition_analysis.h"

#include <algorithm>
#include <memory>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "shell/work_slice.h"
#include "tools/composition_workers.h"
#include "tools/value_counts.h"

namespace {

constexpr uint32_t kToDo = kUiDark;
constexpr uint32_t kDone = 0xFF1E3C1E;
constexpr uint32_t kDoneText = kUiText;
constexpr uint32_t kAxes = kUiBright;
constexpr uint32_t kBar = 0xFF8CB48C;
constexpr uint32_t kFigures = kUiText;
constexpr int kFiguresShown = 12;
constexpr int kLastFiguresTop = kFiguresLines - kFiguresShown;  // 246
// The last pixel column of the figures: 32 + 8 * 38 - 1 = 335, just left of the option icons at x
// 340. Both views clear up to here, so each wipes what the other drew.
constexpr int kFiguresRight = 32 + 8 * static_cast<int>(kFiguresCells) - 1;
constexpr double kProgressInterval = 0.1;
constexpr double kWorkersLook = 0.002;


// What survives from one pass of the loop to the next. The chart or figures flag is raised by each
// progress update, by a switch of view and by scrolling.
struct CompositionPage {
    CompositionCount count;
    // Kept apart from count.readPosition, which moves on with each chunk, so that the count can
    // start over from the same place.
    uint64_t rangeStart = 0;
    std::unique_ptr<CompositionWorkers> workers;  // counting a large range, while the page polls
    uint8_t blockOnly = kOff;
    uint8_t graphicMode = kOn;
    // Set once the completed count has been announced; from then on the loop makes no more
    // progress updates until a restart clears it.
    uint8_t finished = kOff;
    double lastTick = 0;
    int figuresTop = 0;
    uint8_t redrawOptions = kOn, redrawGraphic = kOff, redrawFigures = kOff;
    uint8_t restartCount = kOff;
    // On from a click that changed something until the buttons are released, so a held button acts
    // once.
    uint8_t mouseLatch = kOff;
};

// The page writes in the UI font and owns the buttons; on leaving, however it leaves, the view's
// font comes back and no button of the page is left behind.
class PageScope {
    UiFontScope font_;
    DialogButtons buttons_;
};

bool BlockExists() { return editState.blockStart != 0; }

// The 4 bytes at the cursor, little-endian, masked to the width; bytes past the end count as 0.
uint32_t ReadCursorValue(uint8_t valueWidth) {
    uint8_t b[4] = {};
    size_t got = 0;
    if (editState.cursorPos == 0 || FileRead(inputFile, editState.cursorPos, b, 4, &got) != 0) got = 0;
    for (size_t k = std::min<size_t>(got, 4); k < 4; k++) b[k] = 0;
    uint32_t v = b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
    return v & ValueWidthMask(valueWidth);
}

// Sets up the count for the chosen range. Old workers are stopped and joined first, and
// StartCompositionCount must run before new ones are made, because their constructor takes its
// start and length from the count.
void SetRange(CompositionPage& page) {
    page.workers.reset();
    if (page.blockOnly == kOn) {
        const uint64_t s = editState.blockStart, e = editState.blockEnd;
        page.rangeStart = s;
        // Both block ends are inclusive: 10 to 19 is 10 bytes. An end before the start gives an
        // empty range, which counts as complete at once.
        StartCompositionCount(page.count, s, e >= s ? static_cast<int64_t>(e - s + 1) : 0);
    } else {
        page.rangeStart = 1;
        StartCompositionCount(page.count, 1, static_cast<int64_t>(FileLength(inputFile)));
    }
    const int threads = CompositionThreads(page.count.rangeTotal);
    if (threads > 1) page.workers = std::make_unique<CompositionWorkers>(page.count, inputFile, threads);
}

// One pass's counting: the workers' total so far, or chunks in order until the slice is used up.
void CountSlice(CompositionPage& page, WorkSlice& slice) {
    if (page.workers) {
        if (page.workers->Collect(page.count)) {
            if (page.count.bytesRemaining <= 0) page.workers.reset();
            return;
        }
        // A read ended early: counted in order, the count stops where the file does.
        page.workers.reset();
        // Clears the partial totals the workers had delivered; otherwise the values they counted
        // would be counted twice.
        StartCompositionCount(page.count, page.rangeStart, page.count.rangeTotal);
    }
    do CountCompositionChunk(page.count, inputFile);
    while (page.count.bytesRemaining > 0 && !SliceUsedUp(slice));
}

// The page's one button, whose caption follows the count, takes the table afresh.
void AddPageButton(const std::string& caption) {
    // Emptying the table first replaces the old caption's button instead of adding a second one at
    // the same place.
    buttonCount = 0;
    AddButton(540, 230, caption, 1);
}

void DrawOptions(const CompositionPage& page) {
    auto icon = [](bool on) { return on ? 2 : 1; };
    FrameLock lock;
    DrawIcon(icon(page.blockOnly != kOn), 340, 50);
    DrawIcon(icon(page.blockOnly == kOn), 340, 70);
    DrawIcon(icon(page.graphicMode == kOn), 340, 100);
    DrawIcon(icon(page.graphicMode != kOn), 340, 120);
    for (int w = 0; w < 3; w++) DrawIcon(icon(page.count.valueWidth == w), 500, 50 + 20 * w);
}

// Draws the bar and asks for the current view to be redrawn, also on the final update, so the view
// ends up showing the complete count.
void UpdateProgress(CompositionPage& page) {
    const CompositionCount& c = page.count;
    {
        FrameLock lock;
        if (c.bytesRemaining > 0) {
            FillRect(340, 150, 595, 165, settings.colours[kSelectedOptionBackground]);
            // The width still to do, filled from the right: with 1000 of 4000 bytes left it is 255
            // * 1000 / 4000 = 63, so the dark part starts at x 532.
            const int64_t toDo = c.rangeTotal > 0 ? std::min<int64_t>(255 * c.bytesRemaining / c.rangeTotal, 255) : 255;
            FillRect(595 - static_cast<int>(toDo), 150, 595, 165, kToDo);
        } else {
            FillRect(340, 150, 595, 165, kDone);
            SetTextColours(kDoneText, kDone);
            DrawText(436, 150, "Finished");
            page.finished = kOn;
            AddPageButton("   OK   ");
        }
    }
    if (page.graphicMode == kOn)
        page.redrawGraphic = kOn;
    else
        page.redrawFigures = kOn;
}

void DrawGraphic(const CompositionPage& page) {
    const CompositionCount& c = page.count;
    FrameLock lock;
    FillRect(0, 48, kFiguresRight, 240, kUiFace);  // a long figures line reached past the chart
    DrawLine(60, 99, 64, 99, kAxes);
    DrawLine(64, 99, 64, 204, kAxes);
    DrawLine(60, 200, 320, 200, kAxes);
    DrawLine(320, 200, 320, 204, kAxes);
    SetTextColours(kAxes, kUiFace);
    const std::string label = CompositionMaxLabel(c.binMax);
    // Right-aligned against the axis at x 60 with 8 pixels a character: "1234" starts at x 28.
    DrawText(static_cast<uint16_t>(std::max<int>(60 - 8 * static_cast<int>(label.size()), 0)), 92, label);
    DrawText(52, 192, "0");
    for (int b = 0; b < 256; b++) {
        // Scaled so that the largest bin is 100 pixels high, from y 199 up to y 99, level with the
        // label's tick. An empty count has binMax 0 and must not be divided by.
        const int h = c.binMax > 0 ? static_cast<int>(c.bins[b] * 100 / c.binMax) : 0;
        DrawLine(65 + b, 199, 65 + b, 199 - h, kBar);
    }
}

void DrawFigures(const CompositionPage& page) {
    FrameLock lock;
    FillRect(0, 50, kFiguresRight, 240, kUiFace);
    SetTextColours(kFigures, kUiFace);
    for (int i = page.figuresTop; i < page.figuresTop + kFiguresShown && i < kFiguresLines; i++) {
        std::string line = CompositionFiguresLine(page.count, i);
        if (line.size() > kFiguresCells) line.resize(kFiguresCells);
        DrawText(32, static_cast<uint16_t>(50 + 16 * (i - page.figuresTop)), line);
    }
    if (page.figuresTop > 0) DrawText(24, 50, std::string(1, '\x1e'));
    if (page.figuresTop + 11 <= 256) DrawText(24, 226, std::string(1, '\x1f'));
}

// Keeps top within 0 to 246; Page Down from 240 stops at 246, not 252. A key that cannot move the
// list returns before the redraw flag is raised.
void ScrollFigures(CompositionPage& page, const std::string& key) {
    int& top = page.figuresTop;
    const bool canUp = top > 0, canDown = top <= kLastFiguresTop - 1;
    if (key == kKeyUp && canUp) top--;
    else if (key == kKeyDown && canDown) top++;
    else if (key == kKeyPageUp && canUp) top = std::max(top - kFiguresShown, 0);
    else if (key == kKeyPageDown && canDown) top = std::min(top + kFiguresShown, kLastFiguresTop);
    else if (key == kKeyHome && canUp) top = 0;
    else if (key == kKeyEnd && canDown) top = kLastFiguresTop;
    else return;
    page.redrawFigures = kOn;
}

bool Inside(const MouseState& m, int x1, int y1, int x2, int y2) {
    return m.x >= x1 && m.x <= x2 && m.y >= y1 && m.y <= y2;
}

// Acts on the left-hand icons and width icons only while exactly button value 1 is reported.
// Choosing the range or view already in force does nothing, and block only needs a block.
void HandleMouse(CompositionPage& page, const MouseState& m) {
    if (m.buttons <= 0) {
        page.mouseLatch = kOff;
        return;
    }
    if (m.buttons != 1 || page.mouseLatch == kOn) return;
    bool acted = true;
    if (Inside(m, 340, 50, 359, 69) && page.blockOnly == kOn) {
        page.blockOnly = kOff;
        page.restartCount = kOn;
    } else if (Inside(m, 340, 70, 359, 89) && page.blockOnly != kOn && BlockExists()) {
        page.blockOnly = kOn;
        page.restartCount = kOn;
    } else if (Inside(m, 340, 100, 359, 119) && page.graphicMode != kOn) {
        page.graphicMode = kOn;
        page.redrawGraphic = kOn;
    } else if (Inside(m, 340, 120, 359, 139) && page.graphicMode == kOn) {
        page.graphicMode = kOff;
        page.redrawFigures = kOn;
    } else if (Inside(m, 500, 50, 519, 109)) {
        // Each width has 20 rows: y 75 gives (75 - 50) / 20 = 1, Word. The cursor value is read
        // again because its mask depends on the width.
        page.count.valueWidth = static_cast<uint8_t>((m.y - 50) / 20);
        page.count.cursorValue = ReadCursorValue(page.count.valueWidth);
        page.restartCount = kOn;
    } else {
        acted = false;
    }
    if (acted) page.redrawOptions = page.mouseLatch = kOn;
}

// Begins the count again after a change of range or width. The old chart or figures stay on screen
// until the next progress update, one interval later.
void Restart(CompositionPage& page) {
    page.figuresTop = 0;
    AddPageButton(" Cancel ");
    SetRange(page);
    page.finished = kOff;
    page.lastTick = ClockSeconds();
    page.restartCount = kOff;
}

void DrawPage() {
    DrawToolHeader("FILE COMPOSITION ANALYSIS");
    FrameLock lock;
    SetTextColours(kUiLabel, kUiFace);
    DrawText(362, 52, "Whole file");
    DrawText(362, 72, "Block only");
    DrawText(362, 102, "Graphic");
    DrawText(362, 122, "Figures");
    DrawText(522, 50, "Byte");
    DrawText(522, 70, "Word");
    DrawText(522, 90, "DWord");
    DrawInputBox(340, 150, 32);
}

}  // namespace

void RunCompositionAnalysis() {
    // Declared before the page, so it is destroyed after it: leaving in mid-count first stops and
    // joins the workers.
    PageScope scope;
    CompositionPage page;
    page.count.cursorValue = ReadCursorValue(page.count.valueWidth);
    page.blockOnly = BlockExists() ? kOn : kOff;
    SetRange(page);
    DrawPage();
    AddPageButton(" Cancel ");
    page.lastTick = ClockSeconds();
    WorkSlice slice;

    for (;;) {
        if (page.redrawOptions == kOn) {
            DrawOptions(page);
            page.redrawOptions = kOff;
        }
        if (page.finished != kOn) {
            const double now = ClockSeconds();
            if (now - page.lastTick > kProgressInterval) {
                UpdateProgress(page);
                page.lastTick = now;
            }
        }
        // Counting comes after the progress update, so "Finished" appears only in a pass that
        // began with nothing remaining.
        CountSlice(page, slice);
        if (page.redrawGraphic == kOn) {
            DrawGraphic(page);
            page.redrawGraphic = kOff;
        }
        if (page.redrawFigures == kOn) {
            DrawFigures(page);
            page.redrawFigures = kOff;
        }
        if (PollButtons() != 0) return;
        const std::string key = ReadKey();
        if (key == kKeyEnter || key == kKeyEscape) return;
        if (page.graphicMode != kOn && !key.empty()) ScrollFigures(page, key);
        HandleMouse(page, ReadMouse());
        if (page.restartCount == kOn) Restart(page);
        // While workers count, the page looks in often, so that their end shows soon.
        if (page.workers) IdleWait(kWorkersLook);
        else if (page.count.bytesRemaining <= 0) IdleWait();
    }
}
