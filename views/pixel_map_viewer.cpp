/*
 * Runs the interactive pixel map: moving the cursor and the window, choosing width, zoom, cell
 * size and reference point, and editing the bits behind each colour. Run connects the shared view
 * loop to this class; wheel turns and one mouse click become keys, and HandleKey looks each key up
 * in a table of conditions and actions. The state lives in editState, settings and the live colour
 * representation, where cursorPos, pageTop, the map offsets and the cursor's column and row must
 * describe the same cell. Actions either update these fields together or change some and let
 * SyncMapCursor derive the rest. Actions that move the mark without a page redraw first restore
 * the old cell.
 */
#include "views/pixel_map_viewer.h"

#include <algorithm>
#include <limits>
#include <string>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/exit_question.h"
#include "shell/fixed_text.h"
#include "shell/integer_field.h"
#include "shell/main_screen.h"
#include "shell/menu_bar.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/map_panel.h"
#include "views/pixel_map.h"
#include "views/status_panel.h"

namespace {

constexpr uint32_t kMaxWidthField = 16384;
// The window's first row stays far enough below 2^32 that it and the rows it shows fit its field.
constexpr uint64_t kLastWindowRow = std::numeric_limits<uint32_t>::max() - 256;


EditState& E() { return editState; }

// Points into the live representation, so writing through it changes the map's colours. Channels 0
// and 4 have no range and give nullptr; callers deal with them before they dereference.
int8_t* ChannelLow(uint8_t channel) {
    ColourRepresentation& r = mapRepresentation;
    switch (channel) {
    case 1: return &r.redLo;
    case 2: return &r.greenLo;
    case 3: return &r.blueLo;
    default: return nullptr;
    }
}

int8_t* ChannelHigh(uint8_t channel) {
    ColourRepresentation& r = mapRepresentation;
    switch (channel) {
    case 1: return &r.redHi;
    case 2: return &r.greenHi;
    case 3: return &r.blueHi;
    default: return nullptr;
    }
}

// A byte takes 64 pixels, and the strip grows leftwards from x = 623: one-byte cells use 560..623,
// four-byte cells 368..623.
bool InBitStrip(int x, int y) { return x >= 624 - 64 * MapCellBytes() && x <= 623 && y >= 432 && y <= 447; }

// What a key's condition and action see: the key and the map's figures when it was read.
struct MapKeyFigures {
    std::string key;
    uint64_t W, B, end;              // map width in cells, bytes a cell, editableEnd
    uint64_t rowBytes, page;         // bytes of a map row and of the window
    uint64_t C, RW, X, Y, zoom;      // the window's columns and rows, its offset on the map, the zoom
    bool canScrollDown;
};

// Takes the figures afresh for each key that matches, so they reflect what earlier keys changed.
// Everything is widened to 64 bits, which lets conditions and actions compute positions without
// casts.
MapKeyFigures FiguresFor(const std::string& key) {
    const EditState& e = editState;
    const MapGeometry g = CurrentMapGeometry();
    MapKeyFigures f{};
    f.key = key;
    f.W = MapWidth();
    f.B = MapCellBytes();
    f.end = e.editableEnd;
    f.rowBytes = f.W * f.B;
    f.page = f.rowBytes * static_cast<uint64_t>(g.rows);
    f.C = static_cast<uint64_t>(g.columns);
    f.RW = static_cast<uint64_t>(g.rows);
    f.X = e.mapOffsetX;
    f.Y = e.mapOffsetY;
    f.zoom = static_cast<uint64_t>(g.zoom);
    f.canScrollDown = f.Y < kLastWindowRow;
    return f;
}

class PixelMapLoop {
public:
    void Run(const ViewCommands& commands);

private:
    ViewLoop loop;

    void Enter(const ViewCommands& commands);
    void Mouse();
    void Click();
    void Wheel();
    bool HandleKey();  // true: the loop returns
    void LeaveView();
    void Move();
    void Scroll();
    void Resync();
    void EditStep();
    void SelectChannel(uint8_t channel);

    // A row of the map's key table: the key, lower case, the condition under which it acts, its action.
    struct KeyRow {
        const char* key;
        bool (*when)(const MapKeyFigures& f);  // nullptr: always
        void (PixelMapLoop::*action)(const MapKeyFigures& f);
    };
    static const KeyRow kKeyRows[];
    void CursorUp(const MapKeyFigures& f);
    void CursorDown(const MapKeyFigures& f);
    void CursorLeft(const MapKeyFigures& f);
    void CursorRight(const MapKeyFigures& f);
    void PageUp(const MapKeyFigures& f);
    void PageDown(const MapKeyFigures& f);
    void WindowUp(const MapKeyFigures& f);
    void WindowDown(const MapKeyFigures& f);
    void WindowLeft(const MapKeyFigures& f);
    void WindowRight(const MapKeyFigures& f);
    void NextCellWidth(const MapKeyFigures& f);
    void StepWidth(const MapKeyFigures& f);
    void ReferenceBack(const MapKeyFigures& f);
    void ReferenceOn(const MapKeyFigures& f);
    void ReferenceToCursor(const MapKeyFigures& f);
    void StepZoom(const MapKeyFigures& f);
    void SelectKeyChannel(const MapKeyFigures& f);
    void ClearChannel(const MapKeyFigures& f);
    void ChangeChannel(const MapKeyFigures& f);
    void EditReferencePoint();
    void EditWidth();
    void RedrawPanel();
};

void PixelMapLoop::Enter(const ViewCommands& commands) {
    EditState& e = E();
    if (e.cursorPos < 1) e.cursorPos = 1;
    // Only a change of view mode picks a new reference point, the block's start if there is one
    // and the cursor otherwise. Entering again in the same mode keeps the window where it was.
    if (e.viewMode != e.prevViewMode) {
        // A new reference point: the window starts at its first cell.
        e.pageTop = e.blockStart != 0 ? e.blockStart : e.cursorPos;
        e.mapOffsetX = e.mapOffsetY = 0;
        e.prevViewMode = e.viewMode;
    }
    if (e.pageTop < 1) e.pageTop = 1;
    // Comes before the panel is drawn, because it may move the cursor and the offsets whose values
    // the panel shows.
    SyncMapCursor();
    RedrawPanel();
    BeginViewLoop(loop, commands);
    loop.pendingRedraw = kRedrawPage;
}

void PixelMapLoop::RedrawPanel() {
    DrawMapPanelLabels();
    DrawMapPanelValues(1);
    DrawColourBitStrip();
}

// The mark is removed before the main screen is drawn.
void PixelMapLoop::LeaveView() {
    BlinkMapCursor(kCursorRestore);
    DrawMainScreen();
}

// Fills in the hooks and stays in RunViewLoop until the view is left. The redraw hook ignores its
// argument, so every kind of redraw repaints the whole map, and then the panel values.
void PixelMapLoop::Run(const ViewCommands& commands) {
    Enter(commands);
    ViewLoopHooks hooks;
    hooks.operations = &kMapViewOperations;
    hooks.ctrlHomeEnd = false;
    hooks.panelFollowsKeys = false;
    hooks.redraw = [](uint8_t) {
        RenderPixelMap();
        DrawMapPanelValues(0);
    };
    hooks.mouse = [this] { Mouse(); };
    hooks.wheel = [this] { Wheel(); };
    hooks.key = [this] { return HandleKey(); };
    hooks.leave = [this] { LeaveView(); };
    RunViewLoop(loop, hooks);
}

// The panel's icons take the mouse as in every view; a press of the left button acts once.
void PixelMapLoop::Mouse() {
    const MouseState& m = loop.mouse;
    if (m.clip != 0) return;
    // The latch opens only when all buttons are up, so holding or dragging the button does not
    // repeat a click.
    if (m.buttons == 0) loop.mouseLatch = 0;
    if (m.y > 271) {
        const PanelChange change = HandleStatusPanel(m.x, m.y, m.buttons, kMapViewOperations.panelFields);
        // The panel may have moved the position, so column, row and offsets are derived again
        // before anything is redrawn.
        if (change.viewMoved) SyncMapCursor();
        if (change.redraw) loop.pendingRedraw = kRedrawAll;
    }
    if (m.buttons == 1 && loop.mouseLatch == 0) {
        Click();
        // Set after every press, even one that hit nothing, so sliding onto a control with the
        // button down does not operate it.
        loop.mouseLatch = 255;
    }
}

void PixelMapLoop::Click() {
    EditState& e = E();
    const MapGeometry g = CurrentMapGeometry();
    const int x = loop.mouse.x, y = loop.mouse.y;
    auto in = [x, y](int x1, int x2, int y1, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    // At zoom 4 without a margin, a click at x = 43, y = 30 selects column 10 and row (30 - 16) /
    // 4 = 3.
    if (x >= g.margin && x < kScreenWidth - g.margin && y >= kMapTop && y <= kMapBottom) {
        // The column of the last drawn cell at most: the margin right of a narrow map holds no cell.
        uint64_t col = std::min<uint64_t>((x - g.margin) / g.zoom, MapWidth() - 1);
        uint64_t row = (y - kMapTop) / g.zoom;
        e.cursorCol = static_cast<uint16_t>(col);
        e.cursorRow = static_cast<uint8_t>(row);
        // A click beyond the data goes to editableEnd, or to position 1 when that is 0.
        // SyncMapCursor then corrects the column and row set above to fit the position really
        // taken.
        e.cursorPos = std::min(MapCellPosition(col, row), std::max<uint64_t>(e.editableEnd, 1));
        SyncMapCursor();
        loop.pendingRedraw = kRedrawPage;
    } else if (in(16, 271, 292, 307)) {
        EditReferencePoint();
    } else if (in(16, 271, 312, 327)) {
        EditWidth();
    } else if (InBitStrip(x, y)) {
        const ColourRepresentation& r = mapRepresentation;
        // The rightmost eight pixels, 616..623, are bit 0, and x = 615 is already bit 1.
        int bit = (623 - x) / 8;
        // Only a channel that is on shows in the strip, so only such a channel is picked there.
        auto has = [bit](int lo, int hi) { return ChannelOn(lo, hi) && lo <= bit && bit <= hi; };
        // Where ranges overlap, the first match wins: red, green, blue, then intensity. A bit that
        // belongs to none deselects the channel.
        if (has(r.redLo, r.redHi)) mapChannel = 1;
        else if (has(r.greenLo, r.greenHi)) mapChannel = 2;
        else if (has(r.blueLo, r.blueHi)) mapChannel = 3;
        else if (bit == r.intensityBit) mapChannel = 4;
        else mapChannel = 0;
        DrawColourBitStrip();
    } else if (in(568, 623, 312, 327)) {
        // Posted as a key, so the click takes the same path as the keyboard.
        loop.key = kKeyTab;
    }
}

// The field works in displayed positions, which start at seekOffset, while pageTop starts at 1.
// With seekOffset 0 and 100 bytes the range is 0..99, and entering 16 sets pageTop to 17.
void PixelMapLoop::EditReferencePoint() {
    EditState& e = E();
    const int64_t lo = Signed(settings.seekOffset);
    // An empty file has no last byte: its one reference point is the first position.
    const int64_t hi = std::max(lo, Signed(e.fileSize + settings.seekOffset - std::min<uint64_t>(e.fileSize, 1)));
    const int64_t shown = Signed(Shown(e.pageTop));
    std::string text = FormatUnsigned(Shown(e.pageTop));
    int64_t value = 0;
    EditIntegerField(16, 292, text, 16, 16, lo, hi, "D", value);
    // The point shown stays as it is when the field is left with it, even where it lies past the end.
    if (value != shown) e.pageTop = static_cast<uint64_t>(std::clamp(value, lo, hi) - lo) + 1;
    DrawMapPanelValues(1);
    // A reference point moved past the cursor pulls the cursor along; otherwise only its column,
    // row and the offsets change.
    SyncMapCursor();
    loop.pendingRedraw = kRedrawPage;
}

void PixelMapLoop::EditWidth() {
    const int64_t shown = MapWidth();
    std::string text = FormatUnsigned(MapWidth());
    int64_t value = 0;
    // The field accepts numbers from 0 on, and the clamp below raises small ones: entering 3 gives
    // a width of 8.
    EditIntegerField(16, 312, text, 16, 16, 0, kMaxWidthField, "D", value);
    // A width beyond the field's range, reached with "]", stays when the field is left with it.
    if (value != shown)
        settings.mapWidth = static_cast<uint32_t>(std::clamp<int64_t>(value, kMinMapWidth, kMaxWidthField));
    DrawMapPanelValues(1);
    SyncMapCursor();
    loop.pendingRedraw = kRedrawPage;
}

// Translates a turn into a key, so the wheel obeys the same conditions as the keyboard. Over the
// map it scrolls rows, or zooms with Shift; over the strip it shifts the selected bit range, or
// with Shift moves only its upper end.
void PixelMapLoop::Wheel() {
    const MouseState& m = loop.mouse;
    const int turn = TakeWheelTurn(loop, true);
    if (turn == 0) return;
    bool up = turn > 0;
    bool shift = KeyHeld(kLeftShiftScanCode);
    if (m.y >= kMapTop && m.y <= kMapBottom) loop.key = up ? (shift ? "'" : "w") : (shift ? ";" : "s");
    else if (mapChannel != 0 && InBitStrip(m.x, m.y)) loop.key = up ? (shift ? "." : ">") : (shift ? "," : "<");
}

// The cheap path for a cursor that stays inside the window: only the mark and the values are
// drawn. The caller must have restored the old cell already.
void PixelMapLoop::Move() {
    BlinkMapCursor(kCursorShow);
    DrawMapPanelValues(0);
}

void PixelMapLoop::Scroll() { loop.pendingRedraw = kRedrawPage; }

// For changes of width, zoom or reference point: cursorPos stays the anchor and its place in the
// window is worked out again.
void PixelMapLoop::Resync() {
    SyncMapCursor();
    DrawMapPanelValues(1);
    loop.pendingRedraw = kRedrawPage;
}

void PixelMapLoop::EditStep() {
    // Keeps the stored copy equal to the live one; NextCellWidth loads from the stored copies and
    // would otherwise bring back the ranges from before the edit.
    StoreColourRepresentation();
    DrawColourBitStrip();
    loop.pendingRedraw = kRedrawPage;
}

// Selects a channel and, if it is off, switches it on with one bit: the lowest free one, or bit 0
// when none is free. A channel that is already on keeps its bits, and only the strip is redrawn.
void PixelMapLoop::SelectChannel(uint8_t channel) {
    mapChannel = channel;
    uint8_t free = FindFirstFreeBit();
    int8_t k = static_cast<int8_t>(free == 255 ? 0 : free);
    bool changed = false;
    // Intensity is a single bit without a low and high end, so it must not reach the pointer
    // lookups below.
    if (channel == 4) {
        if (mapRepresentation.intensityBit < 0) {
            mapRepresentation.intensityBit = k;
            changed = true;
        }
    } else if (!ChannelOn(*ChannelLow(channel), *ChannelHigh(channel))) {
        *ChannelLow(channel) = *ChannelHigh(channel) = k;
        changed = true;
    }
    if (changed) {
        StoreColourRepresentation();
        loop.pendingRedraw = kRedrawPage;
    }
    DrawColourBitStrip();
}

// Comma and full stop move the upper end, < and > move the whole range; a range never shrinks
// below one bit or leaves the cell. From bits 2..4 of a one-byte cell, comma gives 2..5 and <
// gives 3..5.
void PixelMapLoop::ChangeChannel(const MapKeyFigures& f) {
    const char key = f.key[0];
    const int top = 8 * MapCellBytes() - 1;
    if (mapChannel == 4) {
        int8_t& k = mapRepresentation.intensityBit;
        // A single bit has no width to change, so both keys of each pair do the same. An intensity
        // bit that is off stays off.
        if ((key == ',' || key == '<') && k >= 0 && k < top) k++;
        else if ((key == '.' || key == '>') && k > 0) k--;
    } else if (mapChannel >= 1 && mapChannel <= 3) {
        int8_t& lo = *ChannelLow(mapChannel);
        int8_t& hi = *ChannelHigh(mapChannel);
        // A low end below 0 marks the channel as off and fails all four tests, so these keys
        // cannot switch a channel on.
        if (key == ',' && lo >= 0 && hi < top) hi++;
        else if (key == '.' && lo >= 0 && hi > lo) hi--;
        else if (key == '<' && lo >= 0 && hi < top) lo++, hi++;
        else if (key == '>' && lo > 0) lo--, hi--;
    }
    EditStep();
}

void PixelMapLoop::NextCellWidth(const MapKeyFigures&) {
    BlinkMapCursor(kCursorRestore);
    uint8_t b = MapCellBytes();
    // Runs through 1, 2, 4 and back to 1.
    settings.mapCellBytes = b == 4 ? 1 : static_cast<uint8_t>(2 * b);
    // The cursor may now stand inside a wider cell, and is moved back to that cell's start.
    SyncMapCursor();
    // Reads the cell width just set, so it has to follow that assignment; each width has its own
    // colour ranges.
    mapRepresentation = settings.mapRepresentations[settings.mapCellBytes == 1 ? 0 : settings.mapCellBytes == 2 ? 1 : 2];
    loop.pendingRedraw = kRedrawPage;
    DrawMapPanelValues(1);
    DrawColourBitStrip();
}

// The map's own keys, lower case; the first row of the key acts or, when its condition fails, nothing does.
const PixelMapLoop::KeyRow PixelMapLoop::kKeyRows[] = {
    {kKeyUp, [](const MapKeyFigures& f) { return editState.cursorRow > 0 || f.Y > 0; }, &PixelMapLoop::CursorUp},
    {kKeyDown,
     [](const MapKeyFigures& f) {
         // The cell one row down must exist in the file, and on the last visible row the window
         // must also be free to scroll.
         return editState.cursorPos + f.rowBytes <= f.end && (editState.cursorRow + 1u < f.RW || f.canScrollDown);
     },
     &PixelMapLoop::CursorDown},
    {kKeyLeft,
     [](const MapKeyFigures& f) {
         return editState.cursorPos >= editState.pageTop + f.B && (editState.cursorCol > 0 || f.X > 0);
     },
     &PixelMapLoop::CursorLeft},
    {kKeyRight,
     [](const MapKeyFigures& f) {
         // Stops at the right edge of the map instead of wrapping to the next row.
         return editState.cursorPos + f.B <= f.end && f.X + editState.cursorCol + 1 < f.W;
     },
     &PixelMapLoop::CursorRight},
    {kKeyPageUp, nullptr, &PixelMapLoop::PageUp},
    {kKeyPageDown, nullptr, &PixelMapLoop::PageDown},
    {"w", [](const MapKeyFigures& f) { return f.Y > 0; }, &PixelMapLoop::WindowUp},
    {"s",
     [](const MapKeyFigures& f) {
         // From the top row the cursor is pushed down along with the window, so a further row of
         // data is needed; from any other row the cursor keeps its cell.
         return f.canScrollDown && (editState.cursorRow > 0 || editState.cursorPos + f.rowBytes <= f.end);
     },
     &PixelMapLoop::WindowDown},
    {"a", [](const MapKeyFigures& f) { return f.X > 0; }, &PixelMapLoop::WindowLeft},
    {"d",
     [](const MapKeyFigures& f) {
         // Acts only while columns lie hidden to the right. A cursor in the first column is pushed
         // along, so the next cell must exist.
         return f.X + f.C < f.W && (editState.cursorCol > 0 || editState.cursorPos + f.B <= f.end);
     },
     &PixelMapLoop::WindowRight},
    {kKeyTab, nullptr, &PixelMapLoop::NextCellWidth},
    {"[", [](const MapKeyFigures& f) { return f.W > kMinMapWidth; }, &PixelMapLoop::StepWidth},
    {"]", [](const MapKeyFigures& f) { return f.W < kMaxMapWidth; }, &PixelMapLoop::StepWidth},
    {"{", [](const MapKeyFigures& f) { return editState.pageTop > f.B; }, &PixelMapLoop::ReferenceBack},
    {"}", [](const MapKeyFigures& f) { return editState.pageTop + f.B <= editState.fileSize; },
     &PixelMapLoop::ReferenceOn},
    {kKeyEnter, [](const MapKeyFigures&) { return editState.cursorPos <= editState.fileSize; },
     &PixelMapLoop::ReferenceToCursor},
    {";", [](const MapKeyFigures& f) { return f.zoom > 1; }, &PixelMapLoop::StepZoom},
    {"'", [](const MapKeyFigures& f) { return f.zoom < 8; }, &PixelMapLoop::StepZoom},
    {"r", nullptr, &PixelMapLoop::SelectKeyChannel},
    {"g", nullptr, &PixelMapLoop::SelectKeyChannel},
    {"b", nullptr, &PixelMapLoop::SelectKeyChannel},
    {"i", nullptr, &PixelMapLoop::SelectKeyChannel},
    {kKeyBackspace, [](const MapKeyFigures&) { return mapChannel != 0; }, &PixelMapLoop::ClearChannel},
    {",", nullptr, &PixelMapLoop::ChangeChannel},
    {".", nullptr, &PixelMapLoop::ChangeChannel},
    {"<", nullptr, &PixelMapLoop::ChangeChannel},
    {">", nullptr, &PixelMapLoop::ChangeChannel},
};

void PixelMapLoop::CursorUp(const MapKeyFigures& f) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    // The key's condition guarantees a map row above the cursor, so this cannot fall below
    // pageTop.
    e.cursorPos -= f.rowBytes;
    if (e.cursorRow > 0) {
        e.cursorRow--;
        Move();
    } else {
        e.mapOffsetY--;
        Scroll();
    }
}

void PixelMapLoop::CursorDown(const MapKeyFigures& f) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    e.cursorPos += f.rowBytes;
    // Inside the window the cursor steps down; on the last row it stays there and the map moves up
    // beneath it, which needs a full redraw.
    if (e.cursorRow + 1u < f.RW) {
        e.cursorRow++;
        Move();
    } else {
        e.mapOffsetY++;
        Scroll();
    }
}

void PixelMapLoop::CursorLeft(const MapKeyFigures& f) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    e.cursorPos -= f.B;
    if (e.cursorCol > 0) {
        e.cursorCol--;
        Move();
    } else {
        // The condition for this key ensures that the offset is above 0 when the column is 0, so
        // it cannot wrap.
        e.mapOffsetX--;
        Scroll();
    }
}

void PixelMapLoop::CursorRight(const MapKeyFigures& f) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    e.cursorPos += f.B;
    if (e.cursorCol + 1u < f.C) {
        e.cursorCol++;
        Move();
    } else {
        e.mapOffsetX++;
        Scroll();
    }
}

// Cursor and reference point go back by the same number of bytes, so the cursor keeps its place on
// screen and the offsets stay as they are. Either one that would pass the start of the file stops
// at 1, and SyncMapCursor then settles the column and row.
void PixelMapLoop::PageUp(const MapKeyFigures& f) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    e.cursorPos = e.cursorPos > f.page ? e.cursorPos - f.page : 1;
    e.pageTop = e.pageTop > f.page ? e.pageTop - f.page : 1;
    SyncMapCursor();
    BlinkMapCursor(kCursorShow);
    loop.pendingRedraw = kRedrawPage;
}

void PixelMapLoop::PageDown(const MapKeyFigures& f) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    if (e.cursorPos + f.page > f.end) {
        e.pageTop += (f.end > e.cursorPos ? f.end - e.cursorPos : 0) / (f.RW * f.B);
        // The last step lands on editableEnd itself, or on position 1 when that is 0.
        e.cursorPos = std::max<uint64_t>(f.end, 1);
    } else {
        // Both move by one window of whole map rows, which leaves the cursor's column and row
        // unchanged.
        e.cursorPos += f.page;
        e.pageTop += f.page;
    }
    SyncMapCursor();
    BlinkMapCursor(kCursorShow);
    loop.pendingRedraw = kRedrawPage;
}

// The window moves over the map; the cursor keeps its cell while the cell stays in view.
void PixelMapLoop::WindowUp(const MapKeyFigures& f) {
    EditState& e = E();
    e.mapOffsetY--;
    BlinkMapCursor(kCursorRestore);
    // The window went up a row, so the same cell now lies one row lower on screen. On the last row
    // it would drop out of view, and cursorPos moves up a map row instead while the screen row
    // stays.
    if (e.cursorRow + 1u < f.RW) e.cursorRow++;
    else e.cursorPos -= f.rowBytes;
    Scroll();
}

void PixelMapLoop::WindowDown(const MapKeyFigures& f) {
    EditState& e = E();
    // Below the top row, the cursor's cell moves up by one on screen and cursorPos is untouched.
    // On the top row the position advances by a map row, keeping the cursor at the top.
    if (e.cursorRow > 0) {
        e.mapOffsetY++;
        BlinkMapCursor(kCursorRestore);
        e.cursorRow--;
    } else {
        BlinkMapCursor(kCursorRestore);
        e.cursorPos += f.rowBytes;
        e.mapOffsetY++;
    }
    Scroll();
}

void PixelMapLoop::WindowLeft(const MapKeyFigures& f) {
    EditState& e = E();
    e.mapOffsetX--;
    BlinkMapCursor(kCursorRestore);
    // In the last visible column the cell would leave the window, so the cursor moves to the cell
    // before it; elsewhere only the screen column changes.
    if (e.cursorCol + 1u == f.C) e.cursorPos -= f.B;
    else e.cursorCol++;
    Scroll();
}

void PixelMapLoop::WindowRight(const MapKeyFigures& f) {
    EditState& e = E();
    // Mirrors the vertical case: the cell is kept while it can move left on screen, otherwise the
    // cursor goes on to the next cell.
    if (e.cursorCol > 0) {
        e.mapOffsetX++;
        BlinkMapCursor(kCursorRestore);
        e.cursorCol--;
    } else {
        BlinkMapCursor(kCursorRestore);
        e.cursorPos += f.B;
        e.mapOffsetX++;
    }
    Scroll();
}

// The cursor keeps its byte but changes its place: cell 205 is row 2, column 5 at width 100, and
// row 2, column 3 at width 101. The key's conditions keep the new width within the limits.
void PixelMapLoop::StepWidth(const MapKeyFigures& f) {
    BlinkMapCursor(kCursorRestore);
    settings.mapWidth = static_cast<uint32_t>(f.key == "[" ? f.W - 1 : f.W + 1);
    Resync();
}

void PixelMapLoop::ReferenceBack(const MapKeyFigures& f) {
    BlinkMapCursor(kCursorRestore);
    // Moves the start of the map by one cell, which shifts every cell one column along. The
    // condition keeps pageTop at 1 or more.
    E().pageTop -= f.B;
    Resync();
}

void PixelMapLoop::ReferenceOn(const MapKeyFigures& f) {
    BlinkMapCursor(kCursorRestore);
    // If the cursor stood on the first cell it now lies before pageTop, and Resync brings it
    // forward.
    E().pageTop += f.B;
    Resync();
}

void PixelMapLoop::ReferenceToCursor(const MapKeyFigures&) {
    EditState& e = E();
    BlinkMapCursor(kCursorRestore);
    e.pageTop = e.cursorPos;
    // With pageTop on the cursor its cell number is 0, so offsets, column and row are all 0 and
    // SyncMapCursor is not needed.
    e.mapOffsetX = e.mapOffsetY = 0;
    e.cursorCol = 0;
    e.cursorRow = 0;
    DrawMapPanelValues(1);
    loop.pendingRedraw = kRedrawPage;
}

void PixelMapLoop::StepZoom(const MapKeyFigures& f) {
    BlinkMapCursor(kCursorRestore);
    // A larger zoom shows fewer cells, so the cursor may fall outside the window; Resync scrolls
    // until it is visible again.
    settings.mapZoom = static_cast<uint8_t>(f.key == ";" ? f.zoom - 1 : f.zoom + 1);
    Resync();
}

void PixelMapLoop::SelectKeyChannel(const MapKeyFigures& f) {
    SelectChannel(f.key == "r" ? 1 : f.key == "g" ? 2 : f.key == "b" ? 3 : 4);
}

void PixelMapLoop::ClearChannel(const MapKeyFigures&) {
    // A negative low end alone switches a channel off. The high end may keep its old value, since
    // SelectChannel sets both when it switches the channel on again. The key's condition rules out
    // channel 0, which has no pointer.
    if (mapChannel == 4) mapRepresentation.intensityBit = -1;
    else *ChannelLow(mapChannel) = -1;
    EditStep();
    mapChannel = 0;
}

bool PixelMapLoop::HandleKey() {
    std::string key = loop.key;
    if (key.empty()) return false;
    // Only single characters are folded to lower case; longer key strings are compared as they
    // are.
    if (key.size() == 1) key = LowerCase(key);
    for (const KeyRow& row : kKeyRows) {
        if (key != row.key) continue;
        const MapKeyFigures f = FiguresFor(key);
        // A key found in the table is used up even when its condition fails, so it never reaches
        // the shared hot keys below.
        if (row.when == nullptr || row.when(f)) (this->*row.action)(f);
        return false;
    }
    switch (HandleViewHotKeyOrExit(loop)) {
    case ViewKeyResult::Leave:
        LeaveView();
        return true;
    case ViewKeyResult::Handled:
        // A tool page may have drawn over the panel: labels and strip come back with the values.
        if (IsViewHotKey(key)) {
            SyncMapCursor();
            RedrawPanel();
        }
        return false;
    case ViewKeyResult::Unused: return false;
    }
    return false;
}

}  // namespace

// The function that maps a position returns it unchanged; cells are aligned later by
// SyncMapCursor.
const ViewOperations kMapViewOperations = {BlinkMapCursor, RenderPixelMap, SyncMapCursor,
                                           [](uint64_t position) { return position; }, DrawMapPanelValues, false,
                                           RunPixelMapViewer};

// Each run gets a new loop object, so whatever must outlast the view is kept in the shared state
// and not in the class.
void RunPixelMapViewer(const ViewCommands& commands) {
    PixelMapLoop loop;
    loop.Run(commands);
}

// Derives the cursor's column and row and the window's offsets from cursorPos, pageTop, the width
// and the zoom. The window scrolls only as far as needed to show the cursor, so calling this again
// without a change alters nothing.
void SyncMapCursor() {
    EditState& e = E();
    const MapGeometry g = CurrentMapGeometry();
    const uint64_t W = MapWidth(), B = MapCellBytes();
    const uint64_t C = static_cast<uint64_t>(g.columns), RW = static_cast<uint64_t>(g.rows);
    if (e.pageTop < 1) e.pageTop = 1;
    if (e.cursorPos < e.pageTop) e.cursorPos = e.pageTop;
    // Rounds down to the start of the cell, counted from pageTop: with pageTop 1 and four-byte
    // cells, position 8 becomes 5.
    e.cursorPos -= (e.cursorPos - e.pageTop) % B;
    uint64_t n = (e.cursorPos - e.pageTop) / B;
    uint64_t col = n % W, row = n / W;
    if (row >= kLastWindowRow) {
        // Past what the window's row field holds: the reference point moves on by whole map rows.
        uint64_t rows = row - (RW - 1);
        // Whole map rows leave the column unchanged. Afterwards the cursor is on map row RW - 1,
        // the last row of a window at offset 0.
        e.pageTop += rows * W * B;
        row -= rows;
        e.mapOffsetY = 0;
    }
    if (col < e.mapOffsetX) {
        e.mapOffsetX = static_cast<uint32_t>(col);
        e.cursorCol = 0;
    } else if (col < e.mapOffsetX + C) {
        e.cursorCol = static_cast<uint16_t>(col - e.mapOffsetX);
    } else {
        // Puts the cursor in the last column: with 640 columns and offset 0, map column 700 gives
        // offset 61 and cursor column 639.
        e.mapOffsetX = static_cast<uint32_t>(col - C + 1);
        e.cursorCol = static_cast<uint16_t>(C - 1);
    }
    // The same three cases for rows. There are at most 256 of them, so the cursor row fits its
    // byte.
    if (row < e.mapOffsetY) {
        e.mapOffsetY = static_cast<uint32_t>(row);
        e.cursorRow = 0;
    } else if (row < e.mapOffsetY + RW) {
        e.cursorRow = static_cast<uint8_t>(row - e.mapOffsetY);
    } else {
        e.mapOffsetY = static_cast<uint32_t>(row - RW + 1);
        e.cursorRow = static_cast<uint8_t>(RW - 1);
    }
}
