/*
 * Draws the pixel map viewer's panel in two steps: DrawMapPanelLabels wipes the area and draws
 * boxes and captions, then DrawMapPanelValues writes the figures into the boxes. After a wipe the
 * values need a full pass, since the partial one leaves three boxes out. The cell's value is read
 * from the file at cursorPos, not from the page buffer.
 */
#include "views/map_panel.h"

#include <algorithm>
#include <string>

#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/pixel_map.h"
#include "views/status_panel.h"

namespace {

constexpr uint32_t kFigureBackground = kUiDark;

// The value right-aligned in a box of `cells`; a longer value is drawn whole.
void DrawFigure(uint16_t x, uint16_t y, int cells, const std::string& value) {
    // The padding blanks also wipe digits left by a longer earlier value.
    DrawText(x, y, PadLeft(value, static_cast<size_t>(cells)));
}

std::string CellWidthText() {
    std::string bits = FormatUnsigned(8u * MapCellBytes());
    // A blank before a single digit keeps the text at seven characters, the width of its box: " 8
    // bits", "16 bits".
    return (bits.size() == 1 ? " " : "") + bits + " bits";
}

uint32_t CursorCellValue() {
    // A cell must have at most 4 bytes, the size of this array.
    uint8_t bytes[4] = {};
    size_t got = 0;
    int b = MapCellBytes();
    if (FileRead(inputFile, editState.cursorPos, bytes, static_cast<size_t>(b), &got) != 0) got = 0;
    uint32_t v = 0;
    // The lowest byte comes first in the file, so the bytes 34 12 give 0x1234. Bytes past the end,
    // or all of them after a failed read, count as 0.
    for (int i = b - 1; i >= 0; i--) v = (v << 8) | (static_cast<size_t>(i) < got ? bytes[i] : 0);
    return v;
}

}  // namespace

void DrawMapPanelLabels() {
    UiFontScope uiFont;
    FrameLock lock;
    FillRect(0, 276, 319, kScreenHeight - 1, kUiFace);
    FillRect(320, 300, kScreenWidth - 1, kScreenHeight - 1, kUiFace);
    SetTextColours(kUiLabel, kUiFace);
    struct Box {
        uint16_t x, y, cells;
    };
    // DrawMapPanelValues repeats these positions and widths, so a box moved here must be moved
    // there too.
    for (Box b : {Box{16, 292, 16}, Box{16, 312, 16}, Box{16, 352, 16}, Box{16, 372, 7}, Box{88, 372, 7},
                  Box{16, 412, 16}, Box{16, 432, 7}, Box{88, 432, 7}, Box{568, 312, 7}, Box{368, 332, 32},
                  Box{368, 352, 8}, Box{544, 352, 10}})
        DrawInputBox(b.x, b.y, b.cells);
    struct Label {
        uint16_t x, y;
        const char* text;
    };
    for (Label l : {Label{152, 292, "Reference point"}, Label{152, 312, "Window width"},
                    Label{152, 352, "Window offset"}, Label{152, 372, "(x, y)"},
                    Label{152, 412, "Current byte in file"}, Label{152, 432, "Cursor position"},
                    Label{480, 312, "Cell width"}, Label{312, 332, "Binary"}, Label{336, 352, "Hex"},
                    Label{480, 352, "Decimal"}, Label{456, 412, "Colour representation"}})
        DrawText(l.x, l.y, l.text);
}

void DrawMapPanelValues(uint8_t full) {
    const EditState& e = editState;
    UiFontScope uiFont;
    const uint64_t B = MapCellBytes();
    const uint32_t value = CursorCellValue();
    FrameLock lock;
    SetTextColours(settings.colours[kFigureForeground], kFigureBackground);
    if (full) {
        DrawFigure(16, 292, 16, FormatUnsigned(Shown(std::max<uint64_t>(e.pageTop, 1))));
        DrawFigure(16, 312, 16, FormatUnsigned(MapWidth()));
        DrawFigure(568, 312, 7, CellWidthText());
    }
    // For width 640, offset (5, 2) and 3 bytes a cell this is 3 * (2 * 640 + 5) = 3855.
    uint64_t offset = B * (static_cast<uint64_t>(e.mapOffsetY) * MapWidth() + e.mapOffsetX);
    DrawFigure(16, 352, 16, FormatUnsigned(offset));
    DrawFigure(16, 372, 7, FormatUnsigned(e.mapOffsetX));
    DrawFigure(88, 372, 7, FormatUnsigned(e.mapOffsetY));
    DrawFigure(16, 412, 16, FormatUnsigned(Shown(std::max<uint64_t>(e.cursorPos, 1))));
    DrawFigure(16, 432, 7, FormatUnsigned(e.cursorCol));
    DrawFigure(88, 432, 7, FormatUnsigned(e.cursorRow));
    // The widths fit a 4-byte cell: at most 32 binary, 8 hexadecimal or 10 decimal digits.
    DrawFigure(368, 332, 32, FormatDigits(value, 2));
    DrawFigure(368, 352, 8, FormatDigits(value, 16));
    DrawFigure(544, 352, 10, FormatUnsigned(value));
}
