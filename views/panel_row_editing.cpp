/*
 * Lets a panel row's value be typed over and writes its bytes to the file at the cursor.
 * EditPanelRow checks the row and the room left, asks EditingFor which entry field and limits suit
 * the slot, runs that field, and passes the result to EncodePanelRowValue. The room is checked
 * twice, by slot size before typing and by encoded length before writing.
 */
#include "views/panel_row_editing.h"

#include <bit>
#include <cmath>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/entry_fields.h"
#include "shell/fixed_text.h"
#include "shell/integer_field.h"
#include "shell/message_box.h"
#include "shell/number_text.h"
#include "views/panel_values.h"
#include "views/typed_encoding.h"

namespace {

constexpr uint16_t kFieldX = 16;
constexpr uint8_t kFieldWidth = 64;
constexpr uint8_t kFieldWindow = 20;

enum class RowField : uint8_t { None, Integer, Int64, Float };

struct RowEditing {
    RowField field = RowField::None;
    int64_t minimum = 0, maximum = 0;
};

RowEditing EditingFor(const PanelSlot& slot) {
    const std::string kind = slot.kind.Get();
    const int n = slot.size;
    if (kind == "I" && (n == 1 || n == 2 || n == 4)) {
        // One byte gives -128 to 127, or 0 to 255 unsigned. Eight bytes have their own field,
        // since these int64 shifts cannot form such limits.
        if (slot.isSigned) return {RowField::Integer, -(int64_t{1} << (8 * n - 1)), (int64_t{1} << (8 * n - 1)) - 1};
        return {RowField::Integer, 0, (int64_t{1} << 8 * n) - 1};
    }
    if (kind == "I" && n == 8) return {RowField::Int64};
    if (kind == "F" && (n == 4 || n == 8)) return {RowField::Float};
    // The limit is the last Unicode code point whatever the slot's size, as one code point may
    // take several units.
    if (kind == "U" && (n == 1 || n == 2 || n == 4)) return {RowField::Integer, 0, 0x10FFFF};
    // Four groups of 7 bits, the most a MIDI delta-time holds.
    if (kind == "D") return {RowField::Integer, 0, 0x0FFFFFFF};
    return {};
}

// Matches upper-case letters alone, so the radix goes through UpperCase first; any other radix,
// decimal included, gets no prefix.
std::string PrefixOf(const std::string& radix) {
    if (radix == "B") return "&B";
    if (radix == "O") return "&O";
    if (radix == "H") return "&H";
    return "";
}

// The single's NaN bit patterns follow the double's: sign clear all ones but the sign, sign set all ones.
uint32_t SingleBits(double v) {
    if (std::isnan(v)) return std::signbit(v) ? 0xFFFFFFFFu : 0x7FFFFFFFu;
    return std::bit_cast<uint32_t>(static_cast<float>(v));
}

}  // namespace

std::string EncodePanelRowValue(const PanelSlot& slot, const std::string& enteredText, int64_t value,
                                double floatValue) {
    const std::string kind = slot.kind.Get();
    const bool big = slot.bigEndian != 0;
    switch (EditingFor(slot).field) {
    case RowField::None: return "";
    case RowField::Int64: {
        std::string radix = UpperCase(slot.radix.Get());
        // The number is read again from the text, "101" in radix B as "&B101"; `value` is not used
        // for this field, and EditPanelRow leaves it 0.
        return IntegerBytes(ReadIntegerText(PrefixOf(radix) + TrimBlanks(enteredText)).Bits(), 8, big);
    }
    case RowField::Float:
        if (slot.size == 4) return IntegerBytes(SingleBits(floatValue), 4, big);
        return IntegerBytes(std::bit_cast<uint64_t>(floatValue), 8, big);
    case RowField::Integer:
        if (kind == "U") return EncodeCodePoint(static_cast<uint32_t>(value), slot.size, big);
        if (kind == "D") return EncodeDeltaTime(static_cast<int32_t>(value));
        return IntegerBytes(static_cast<uint64_t>(value), slot.size, big);
    }
    return "";
}

void EditPanelRow(uint8_t row) {
    // Rows count from 1, the array from 0.
    if (row == 0 || row > panelSlotCount || row > kMaxPanelSlots) return;
    const PanelSlot& slot = panelSlots[row - 1];
    EditState& e = editState;
    // The value must lie wholly within the editable part: cursorPos + size - 1 <= editableEnd.
    if (e.cursorPos == 0 || slot.size > e.editableEnd || e.cursorPos - 1 > e.editableEnd - slot.size) return;
    const RowEditing editing = EditingFor(slot);
    if (editing.field == RowField::None) return;

    const uint16_t y = static_cast<uint16_t>(272 + 20 * row);
    const std::string radix = slot.radix.Get();
    // The leading "!" doubles as a flag: if it is still there when the field returns, nothing is
    // written.
    std::string text = "!" + TrimBlanks(panelValues[row - 1].full.Get());
    int64_t value = 0;
    double floatValue = 0;
    switch (editing.field) {
    case RowField::Integer:
        EditIntegerField(kFieldX, y, text, kFieldWidth, kFieldWindow, editing.minimum, editing.maximum, radix, value);
        break;
    case RowField::Int64: {
        // The signed minimum in binary takes 65 characters: "-" and 64 digits.
        const bool signedBinary = slot.isSigned && UpperCase(radix) == "B";
        EditInt64Field(kFieldX, y, text, signedBinary ? kFieldWidth + 1 : kFieldWidth, kFieldWindow,
                       slot.isSigned ? kOn : kOff, radix);
        break;
    }
    case RowField::Float: EditFloatField(kFieldX, y, text, kFieldWidth, kFieldWindow, floatValue); break;
    case RowField::None: return;
    }
    if (text.compare(0, 1, "!") == 0) return;  // left with ESC

    // With one byte left, a UTF-8 slot of size 1 passes the first check, yet U+20AC encodes to
    // three bytes and is refused below.
    const std::string bytes = EncodePanelRowValue(slot, text, value, floatValue);
    if (bytes.empty()) return;
    // A UTF-8 or UTF-16 encoding can be longer than the slot: it must not pass the editable end either.
    if (bytes.size() > e.editableEnd || e.cursorPos - 1 > e.editableEnd - bytes.size()) {
        ShowFileProblem("The value does not fit within the file!");
        return;
    }
    if (FileWrite(inputFile, e.cursorPos, bytes.data(), bytes.size()) != 0)
        ShowFileProblem("Could not write to the file!");
    // The length is asked of the file after success and failure alike, not worked out from the
    // bytes written.
    e.fileSize = FileLength(inputFile);
}
