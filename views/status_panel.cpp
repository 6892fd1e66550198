#include "views/status_panel.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/fixed_text.h"
#include "shell/integer_field.h"
#include "shell/message_box.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/recovery/edit_recovery.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/backup.h"
#include "views/blocks/block_operations.h"
#include "views/panel_row_editing.h"
#include "views/panel_values.h"

uint64_t Shown(uint64_t position) { return position - 1 + settings.seekOffset; }

// The comparison comes before the cast: a value above the signed maximum would otherwise turn
// negative and upset the bounds made from it.
int64_t Signed(uint64_t v) {
    return v > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                           : static_cast<int64_t>(v);
}

namespace {

constexpr uint32_t kFigureBackground = kUiDark;
constexpr uint8_t kFieldCells = 16;

// The button state of the previous call: an icon acts only on a fresh press.
int64_t previousButtons = 0;

EditState& E() { return editState; }

void FigureColours(bool outOfRange) {
    SetTextColours(settings.colours[outOfRange ? kFigureOutOfRange : kFigureForeground], kFigureBackground);
}

// Row i is drawn at y = 272 + 20 * i, so row 1 starts at 292; the hit test in HandleFieldClick and
// the division in EditPanelRowAt rely on the same spacing.
void DrawPanelRows() {
    ComputePanelValues();
    int rows = std::min<int>(panelSlotCount, kMaxPanelSlots);
    for (int i = 1; i <= rows; i++) {
        // Padded, so that a shorter text never leaves part of the previous one behind.
        std::string text = panelValues[i - 1].display.Get();
        text.resize(kPanelDisplayWidth, ' ');
        DrawText(16, static_cast<uint16_t>(272 + 20 * i), text);
    }
}

// Edits a shown figure in the field's box; the value entered (or the one shown, after ESC), within bounds.
uint64_t EditFigure(uint16_t x, uint16_t y, uint64_t shown, uint64_t minimum, uint64_t maximum) {
    std::string text = TrimBlanks(PanelFigure(shown));
    int64_t value = 0;
    // The upper bound is raised to the lower one when it would fall below it, because std::clamp
    // requires lo <= hi.
    int64_t lo = Signed(minimum), hi = Signed(std::max(minimum, maximum));
    EditIntegerField(x, y, text, kFieldCells, kFieldCells, lo, hi, settings.seekBase ? "H" : "D", value);
    return static_cast<uint64_t>(std::clamp(value, lo, hi));
}

// The inverse of Shown: with a seekOffset of 100, the figure 105 becomes position 6. A figure
// below the offset gives position 1 instead of wrapping round.
uint64_t PositionFrom(uint64_t shown) { return shown >= settings.seekOffset ? shown - settings.seekOffset + 1 : 1; }

uint64_t LastShownPosition() { return Shown(E().editableEnd); }

// A blockStart of 0 means that there is no block. Starting with a one-byte block at position 1
// gives the block fields a valid position to show and edit.
void EnsureBlock() {
    if (E().blockStart == 0) E().blockStart = E().blockEnd = 1;
}

void EditPanelRowAt(int64_t y) {
    uint8_t row = static_cast<uint8_t>((y - 272) / 20);
    EditPanelRow(row);
}

// The fields and data panel rows; true when a click was taken.
bool HandleFieldClick(int64_t x, int64_t y, PanelChange& change) {
    EditState& e = E();
    auto in = [x, y](int64_t x1, int64_t x2, int64_t y1, int64_t y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    if (x >= 16 && x <= 175 && y >= 292) {
        if (!e.writeEnabled || (y - 292) % 20 > 15) return false;
        EditPanelRowAt(y);
        return true;
    }
    if (in(360, 487, 332, 347)) {
        uint64_t v = EditFigure(360, 332, Shown(e.cursorPos), settings.seekOffset, LastShownPosition());
        uint64_t position = std::min(PositionFrom(v), e.editableEnd);
        if (position != e.cursorPos) {
            e.cursorPos = position;
            change.viewMoved = true;
        }
        return true;
    }
    if (in(496, 623, 332, 347)) {
        if (!e.writeEnabled) return false;
        e.fileSize = FileLength(inputFile);
        if (ResizeOpenFile(EditFigure(496, 332, e.fileSize, 0, e.editableEnd))) change.viewMoved = true;
        return true;
    }
    if (in(360, 487, 392, 407)) {
        EnsureBlock();
        uint64_t v = EditFigure(360, 392, Shown(e.blockStart), settings.seekOffset, LastShownPosition());
        e.blockStart = std::min(PositionFrom(v), e.editableEnd);
        if (e.blockEnd < e.blockStart) e.blockEnd = e.blockStart;
        return true;
    }
    if (in(496, 623, 392, 407)) {
        EnsureBlock();
        uint64_t v = EditFigure(496, 392, Shown(e.blockEnd), settings.seekOffset, LastShownPosition());
        e.blockEnd = std::min(PositionFrom(v), e.editableEnd);
        if (e.blockEnd < e.blockStart) e.blockStart = e.blockEnd;
        return true;
    }
    if (in(424, 551, 412, 427)) {
        EnsureBlock();
        uint64_t most = e.blockStart <= e.editableEnd ? e.editableEnd - e.blockStart + 1 : 0;
        uint64_t v = EditFigure(424, 412, e.blockEnd - e.blockStart + 1, 0, most);
        if (v == 0) e.blockStart = e.blockEnd = 0;
        else e.blockEnd = e.blockStart + v - 1;
        return true;
    }
    return false;
}

void DrawIcons() {
    FrameLock lock;
    DrawStatusIcons();
}

// A fresh left press on status icon 1-4 (counted from the right); true when a change was made.
bool HandleIcon(int slot, PanelChange& change) {
    EditState& e = E();
    bool changed = false;
    switch (slot) {
    case 1:
        // A kept record of the file is tried again first; while it cannot be finished, writing stays off.
        if (!e.writeEnabled && WritingHeldByRecord()) {
            if (RecoverInterruptedEdits(false)) ApplyLengthRule();
            if (WritingHeldByRecord()) {
                ShowHeldRecordNotice();
                return true;
            }
        }
        e.writeEnabled = e.writeEnabled ? kOff : kOn;
        if (!e.writeEnabled && e.growAllowed) {
            SwitchGrowthOff();
            change.viewMoved = true;
            changed = true;
        }
        break;
    case 2:
        if (!e.writeEnabled) return false;
        e.charInputMode = e.charInputMode ? kOff : kOn;
        break;
    case 3:
        if (!e.writeEnabled) return false;
        if (e.growAllowed) {
            SwitchGrowthOff();
            change.viewMoved = true;
            changed = true;
        } else {
            e.growAllowed = kOn;
            e.fileSize = FileLength(inputFile);
            e.editableEnd = EditableEndFor(e);
        }
        break;
    case 4:
        if (!e.writeEnabled) return false;
        if (e.backupPending) {
            if (RunBackupDialog()) change.viewMoved = true;
            changed = true;
        } else if (MakeBackup() != kBackupDone) {
            ShowFileProblem("Could not make the backup!");
            changed = true;  // the page is redrawn over the message
        }
        break;
    default: return false;
    }
    DrawIcons();
    return changed;
}

}  // namespace

std::string PanelFigure(uint64_t value) {
    std::string text = settings.seekBase ? FormatDigits(value, 16) : FormatUnsigned(value);
    if (text.size() > kFieldCells) text.resize(kFieldCells);
    return PadLeft(text, kFieldCells);
}

void SwitchGrowthOff() {
    EditState& e = E();
    e.growAllowed = kOff;
    e.fileSize = FileLength(inputFile);
    e.editableEnd = EditableEndFor(e);
    uint64_t last = std::max<uint64_t>(e.fileSize, 1);
    if (e.cursorPos > e.fileSize) e.cursorPos = last;
    if (e.blockStart > e.fileSize) e.blockStart = e.blockEnd = 0;
    else if (e.blockEnd > e.fileSize) e.blockEnd = e.fileSize;
}

bool ResizeOpenFile(uint64_t size) {
    EditState& e = E();
    if (size > e.fileSize) {
        if (GrowOpenFile(size) != kBlockDone) ShowFileProblem("Could not enlarge the file!");
        e.fileSize = FileLength(inputFile);
        e.editableEnd = EditableEndFor(e);
    } else if (size < e.fileSize) {
        uint64_t savedStart = e.blockStart, savedEnd = e.blockEnd, savedCursor = e.cursorPos;
        e.blockStart = size + 1;
        e.blockEnd = e.fileSize;
        uint8_t rc = RemoveBlock();
        e.blockStart = savedStart;
        e.blockEnd = savedEnd;
        e.cursorPos = savedCursor;
        if (rc != kBlockDone) {
            ShowFileProblem("Could not shorten the file!");
            return false;
        }
        e.fileSize = size;
        // The cut tail takes the cursor and the block with it, as switching growth off does.
        if (e.blockStart > size) e.blockStart = e.blockEnd = 0;
        else if (e.blockEnd > size) e.blockEnd = size;
        if (e.cursorPos > size) {
            e.cursorPos = std::max<uint64_t>(size, 1);
            return true;
        }
    }
    return false;
}

void RefreshStatusPanel(uint8_t full) {
    const EditState& e = E();
    UiFontScope uiFont;
    FrameLock lock;
    FigureColours(false);
    DrawPanelRows();
    uint64_t length = FileLength(inputFile);
    FigureColours(e.cursorPos > length);
    DrawText(360, 332, PanelFigure(Shown(e.cursorPos)));
    if (full) {
        DrawRect(0, 272, kScreenWidth - 1, 273, kUiLight);
        FigureColours(false);
        DrawText(496, 332, PanelFigure(e.fileSize));
        if (e.blockStart == 0) {
            DrawInputBox(360, 392, kFieldCells);
            DrawInputBox(496, 392, kFieldCells);
            DrawInputBox(424, 412, kFieldCells);
        } else {
            FigureColours(e.blockStart > length);
            DrawText(360, 392, PanelFigure(Shown(e.blockStart)));
            FigureColours(e.blockEnd > length);
            DrawText(496, 392, PanelFigure(Shown(e.blockEnd)));
            FigureColours(false);
            uint64_t size = e.blockEnd >= e.blockStart ? e.blockEnd - e.blockStart + 1 : 0;
            DrawText(424, 412, PanelFigure(size));
        }
    }
}

PanelChange HandleStatusPanel(int64_t x, int64_t y, int64_t buttons, bool fieldsShown) {
    currentFont = UiFont();
    int slot = y >= 280 && y <= 297 && x >= 321 && x <= 627 ? static_cast<int>((627 - x) / 20 + 1) : 0;
    PanelChange change;
    if (buttons > 0 && fieldsShown) change.redraw = HandleFieldClick(x, y, change);
    if (slot >= 1 && slot <= 4 && buttons == 1 && previousButtons == 0 && E().fileWritable)
        change.redraw = HandleIcon(slot, change) || change.redraw;
    previousButtons = buttons;
    return change;
}
