#include "views/plain_editor.h"

#include <algorithm>
#include <string>

#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/page_buffer.h"
#include "views/status_panel.h"

namespace {

constexpr int kRows = 16;
constexpr int kColumns = 80;
constexpr uint64_t kPageBytes = 1280;

// The blinking mark: drawn over the cell under the cursor and undone from a copy of it.
struct PlainCursorState {
    CursorBlink blink;
    bool saved = false;
    int x = 0, y = 0;  // where the copy was taken
    ImageBuffer cell = CreateImage(8, 16);
};
PlainCursorState plainCursor;

EditState& E() { return editState; }

int CursorX() { return PlainCharX(E().cursorCol); }
int CursorY() { return 16 + 16 * E().cursorRow; }

uint64_t PlainRowTop(uint64_t position) { return (std::max<uint64_t>(position, 1) - 1) / kColumns * kColumns + 1; }

void RestoreCursorCell() {
    if (plainCursor.saved) DrawImage(plainCursor.cell, plainCursor.x, plainCursor.y);
}

// The same mark whether or not writing or character input is on: there is no digit to point at.
void DrawCursorMark() {
    const PlainCursorState& s = plainCursor;
    FrameLock lock;
    FillRect(s.x, s.y + 8, s.x + 7, s.y + 14, settings.colours[kEditorCursor]);
}

// The characters of columns from..to of row r, in the colours of the first of them.
void DrawPlainRun(int r, int from, int to) {
    if (from > to) return;
    const char* first = reinterpret_cast<const char*>(pageBuffer) + kColumns * r + from;
    std::string chars(first, static_cast<size_t>(to - from + 1));
    SetByteColours(E().pageTop + kColumns * static_cast<uint64_t>(r) + static_cast<uint64_t>(from));
    DrawText(static_cast<uint16_t>(PlainCharX(from)), static_cast<uint16_t>(16 + 16 * r), chars);
}

void DrawCursorByte(uint8_t b) {
    SetByteColours(E().cursorPos);
    currentFont = EditorFont();
    FrameLock lock;
    DrawText(static_cast<uint16_t>(CursorX()), static_cast<uint16_t>(CursorY()), std::string(1, static_cast<char>(b)));
}

void PlainWorkAreaMouse(ViewLoop& loop);

const ByteView kPlainByteView = {&kPlainViewOperations, kColumns, DrawCursorByte, PlainWorkAreaMouse, nullptr};

// Every x of the window lies on a column.
void PlainWorkAreaMouse(ViewLoop& loop) {
    const MouseState& m = loop.mouse;
    int c = std::clamp(m.x / 8, 0, kColumns - 1), r = std::clamp((m.y - 16) / 16, 0, kRows - 1);
    ByteViewButtons(loop, kPlainByteView, static_cast<uint16_t>(c), static_cast<uint8_t>(r), 0);
}

}  // namespace

const ViewOperations kPlainViewOperations = {BlinkPlainCursor, RenderPlainPage, SyncPlainCursor, PlainRowTop,
                                             RefreshStatusPanel, true, RunPlainEditor};

void RunPlainEditor(const ViewCommands& commands) { RunByteView(kPlainByteView, commands); }

// The 16 rows of 80 glyphs cover the whole work area, so it is not cleared first.
void RenderPlainPage() {
    const EditState& e = E();
    currentFont = EditorFont();
    FrameLock lock;
    for (int r = 0; r < kRows; r++) {
        uint64_t rowTop = e.pageTop + kColumns * static_cast<uint64_t>(r);
        const auto [inFrom, inTo] = BlockColumnsOnRow(rowTop, kColumns);
        DrawPlainRun(r, 0, inFrom - 1);
        DrawPlainRun(r, inFrom, inTo);
        DrawPlainRun(r, std::max(inTo + 1, inFrom), kColumns - 1);
    }
    BlinkPlainCursor(kCursorShow);
    BlinkPlainCursor(kCursorBlink);
}

void SyncPlainCursor() {
    EditState& e = E();
    if (e.cursorPos < 1) e.cursorPos = 1;
    if (e.pageTop > e.cursorPos || e.cursorPos - e.pageTop > kPageBytes - 1) {
        e.pageTop = PlainRowTop(e.cursorPos);
        // The cursor's row becomes the ninth; near the start of the file the page starts at 1.
        if (e.pageTop > 640) e.pageTop -= 640;
    }
    e.cursorCol = static_cast<uint16_t>((e.cursorPos - e.pageTop) % kColumns);
    e.cursorRow = static_cast<uint8_t>((e.cursorPos - e.pageTop) / kColumns);
}

void BlinkPlainCursor(uint8_t mode) {
    PlainCursorState& s = plainCursor;
    switch (TakeBlinkAction(s.blink, mode)) {
    case BlinkAction::Save:
        s.x = CursorX();
        s.y = CursorY();
        CopyScreenToImage(s.cell, s.x, s.y);
        s.saved = true;
        break;
    case BlinkAction::Restore: RestoreCursorCell(); break;
    case BlinkAction::DrawMark: DrawCursorMark(); break;
    case BlinkAction::None: break;
    }
}
