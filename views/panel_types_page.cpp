/*
 * Runs the page on which the data panel's rows get their types, drawn and hit-tested at the same
 * fixed pixel positions. The loop draws pending changes, reads the mouse, lets HandleClick alter
 * the selected slot, and has NormalisePanelSlot settle the dependent fields and the name before
 * the next drawing. Edits go straight into panelSlots, so they hold however the page is left. On
 * the way out the names are drawn on the panel.
 */
#include "views/panel_types_page.h"

#include <cstdint>
#include <string>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"

namespace {

constexpr int kIconOff = 1;
constexpr int kIconOn = 2;
// Index j ties each letter to its label and to the row at y 68 + 20 * j, so both arrays must keep
// the same order.
const char kRadixLetters[] = {'B', 'O', 'D', 'H'};
const char* const kRadixLabels[] = {"Binary", "Octal", "Decimal", "Hexadecimal"};

struct KindOption {
    char kind;
    int x, y;
    const char* label;
};
const KindOption kKinds[] = {
    {'I', 320, 190, "Integer"},
    {'F', 320, 210, "Floating point"},
    {'U', 490, 190, "Unicode"},
    {'D', 490, 210, "Delta-Time"},
};

bool Inside(int x, int y, int x1, int x2, int y1, int y2) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }

// One of four options stacked 20 pixels apart from y 68, each 18 pixels high; -1 between them.
int StackedOption(int y) {
    // y 68 to 85 is option 0, 86 and 87 fall between, and 88 starts option 1. The upper bound
    // keeps the index at 3 or less.
    if (y < 68 || y > 147 || (y - 68) % 20 > 17) return -1;
    return (y - 68) / 20;
}

void DrawStaticLabels() {
    FrameLock lock;
    SetTextColours(kUiText, kUiFace);
    for (int j = 0; j < 4; j++) {
        DrawText(522, static_cast<uint16_t>(70 + 20 * j), FormatUnsigned(8u << j) + " bit");
        DrawText(352, static_cast<uint16_t>(70 + 20 * j), kRadixLabels[j]);
    }
    DrawText(522, 162, "Big Endian");
    DrawText(352, 162, "Signed");
    for (const KindOption& k : kKinds) DrawText(static_cast<uint16_t>(k.x + 32), static_cast<uint16_t>(k.y + 2), k.label);
}

void DrawControls(uint8_t selected) {
    FrameLock lock;
    SetTextColours(kUiGreen, kUiDark);
    for (int i = 1; i <= kMaxPanelSlots; i++) {
        DrawIcon(i == selected ? kIconOn : kIconOff, 32, 48 + 20 * i);
        DrawInputBox(64, static_cast<uint16_t>(50 + 20 * i), 18);
        DrawText(72, static_cast<uint16_t>(50 + 20 * i), panelSlots[i - 1].name.Get());
    }
    const PanelSlot& slot = panelSlots[selected - 1];
    const std::string radix = slot.radix.Get(), kind = slot.kind.Get();
    for (int j = 0; j < 4; j++) {
        // A slot of another size, such as 6, lights none of the four icons.
        DrawIcon(slot.size == (1 << j) ? kIconOn : kIconOff, 490, 68 + 20 * j);
        DrawIcon(radix == std::string(1, kRadixLetters[j]) ? kIconOn : kIconOff, 320, 68 + 20 * j);
    }
    DrawIcon(slot.bigEndian ? kIconOn : kIconOff, 490, 160);
    DrawIcon(slot.isSigned ? kIconOn : kIconOff, 320, 160);
    for (const KindOption& k : kKinds) DrawIcon(kind == std::string(1, k.kind) ? kIconOn : kIconOff, k.x, k.y);
}

uint8_t Toggled(uint8_t flag) { return flag == 0 ? kOn : kOff; }

// A left click on the page; true when it changed something.
bool HandleClick(int x, int y, uint8_t& selected, bool& waitForRelease) {
    PanelSlot& slot = panelSlots[selected - 1];
    const std::string kind = slot.kind.Get();
    // y >= 68 is tested before the remainder, which could otherwise be negative. For y 110 the
    // distance is 42: 42 % 20 = 2 hits an icon, and 42 / 20 + 1 = 3 is the slot.
    if (x >= 32 && x <= 49 && y >= 68 && (y - 68) % 20 <= 17) {
        int s = (y - 68) / 20 + 1;
        if (s == selected || s > kMaxPanelSlots) return false;
        selected = static_cast<uint8_t>(s);
        return true;
    }
    if (x >= 490 && x <= 507 && StackedOption(y) >= 0) {
        uint8_t size = static_cast<uint8_t>(1 << StackedOption(y));
        // A held button is seen again on later passes; reporting no change for a value already set
        // spares a redraw.
        if (slot.size == size) return false;
        slot.size = size;
        return true;
    }
    if (x >= 320 && x <= 337 && StackedOption(y) >= 0) {
        std::string letter(1, kRadixLetters[StackedOption(y)]);
        if (slot.radix.Get() == letter) return false;
        slot.radix.Set(letter);
        return true;
    }
    if (Inside(x, y, 490, 507, 160, 177)) {
        if (kind == "F") return false;
        slot.bigEndian = Toggled(slot.bigEndian);
        // Without the wait a held button would flip the flag again on each pass.
        waitForRelease = true;
        return true;
    }
    if (Inside(x, y, 320, 337, 160, 177)) {
        slot.isSigned = Toggled(slot.isSigned);
        waitForRelease = true;
        return true;
    }
    for (const KindOption& k : kKinds) {
        if (!Inside(x, y, k.x, k.x + 17, k.y, k.y + 17)) continue;
        if (kind == std::string(1, k.kind)) return false;
        slot.kind.Set(std::string(1, k.kind));
        // The byte order button refuses floats, so a flag left from another kind is cleared here.
        if (k.kind == 'F') slot.bigEndian = kOff;
        // This is a starting value; another radix can be chosen afterwards and then shows in the
        // name.
        if (k.kind == 'D') slot.radix.Set("D");
        return true;
    }
    return false;
}

}  // namespace

// Rebuilds the name and overwrites the fields that the kind fixes, so it must run after a slot is
// changed and before its name is shown.
void NormalisePanelSlot(PanelSlot& slot) {
    const std::string kind = slot.kind.Get();
    std::string name;
    if (kind == "I") {
        switch (slot.size) {
        case 1: name = "Byte"; break;
        case 2: name = "Word"; break;
        case 4: name = "DWord"; break;
        case 8: name = "QWord"; break;
        default: name = FormatUnsigned(slot.size) + "-byte";
        }
        // The prefixes go on from the inside out: a 2-byte, big-endian, unsigned slot in radix H
        // becomes Word, BWord, UBWord, then "UBWord (H)".
        if (slot.bigEndian) name = "B" + name;
        if (slot.isSigned == 0) name = "U" + name;
        if (slot.radix.Get() != "D") name += " (" + slot.radix.Get() + ")";
    } else if (kind == "F") {
        // Sizes 1 and 2 may be left from another kind or just clicked; both become 4.
        if (slot.size < 4) slot.size = 4;
        if (slot.size == 4) {
            name = "Single";
        } else if (slot.size == 6) {
            name = "Pascal Real";
            slot.bigEndian = kOff;
        } else if (slot.size == 8) {
            name = "Double";
        } else {
            name = "Invalid";
        }
        if (slot.bigEndian) name = "B" + name;
        slot.isSigned = kOn;
        slot.radix.Set("D");
    } else if (kind == "U") {
        slot.radix.Set("H");
        if (slot.size == 1) {
            name = "UTF-8";
        } else if (slot.size == 2) {
            name = "UTF-16";
        } else {
            name = "UTF-32";
            // Size 8 ends here too and becomes 4.
            slot.size = 4;
        }
        if (slot.bigEndian) name += "BE";
        slot.isSigned = kOff;
    } else if (kind == "D") {
        name = slot.radix.Get() == "D" ? "MIDI Delta-Time" : "Delta-Time (" + slot.radix.Get() + ")";
        // The kind fixes these three fields whatever was clicked; 4 bytes is the most a MIDI
        // delta-time takes.
        slot.bigEndian = kOn;
        slot.isSigned = kOff;
        slot.size = 4;
    } else {
        name = "Unknown";
    }
    slot.name.Set(name);
}

void RunPanelDataTypesDialog() {
    uint8_t selectedSlot = 1;
    bool redrawPending = true;
    bool waitForRelease = false;

    DialogButtons buttons;
    DrawToolHeader("PANEL DATA TYPES");
    AddButton(580, 234, " OK ", 1);
    DrawStaticLabels();

    for (;;) {
        if (PollButtons() != 0) break;
        if (redrawPending) {
            DrawControls(selectedSlot);
            redrawPending = false;
            if (waitForRelease) {
                // The wait comes after the drawing, so the new state shows while the button is
                // still down.
                WaitForButtonRelease();
                waitForRelease = false;
            }
        }
        MouseState mouse = ReadMouse();
        // redrawPending is false by now, so the assignment loses no earlier request.
        if (mouse.buttons == 1) redrawPending = HandleClick(mouse.x, mouse.y, selectedSlot, waitForRelease);
        if (redrawPending) NormalisePanelSlot(panelSlots[selectedSlot - 1]);
        if (!ReadKey().empty()) break;
        IdleWait();
    }

    // The closing click must end here, or the caller could take the held button as a click of its
    // own.
    WaitForButtonRelease();
    FrameLock lock;
    SetTextColours(kUiLabel, kUiFace);
    for (int i = 1; i <= panelSlotCount && i <= kMaxPanelSlots; i++) {
        std::string name = TrimBlanks(panelSlots[i - 1].name.Get());
        // Cut or filled to 16 characters, so blanks cover the rest of a longer old name.
        name.resize(16, ' ');
        DrawText(184, static_cast<uint16_t>(272 + 20 * i), name);
    }
}
