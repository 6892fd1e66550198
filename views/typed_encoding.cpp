#include "views/typed_encoding.h"

#include <bit>

#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/settings.h"
#include "views/data_types.h"

namespace {

uint64_t Reading64(const std::string& text) { return ReadIntegerText(text).Bits(); }

// Decimal texts read as the 64-bit reading does; prefixed texts take no sign and wrap.
uint32_t Reading32(const std::string& text) {
    IntegerTextRule prefixed{true, false, false};
    size_t i = text.find_first_not_of(' ');
    bool hasPrefix = i != std::string::npos && text[i] == '&';
    return static_cast<uint32_t>(hasPrefix ? ReadIntegerText(text, prefixed).Bits() : Reading64(text));
}

}  // namespace

// Bits above the given size are dropped. For 0x1234 and size 2 the result is 34 12, or 12 34 when
// big-endian.
std::string IntegerBytes(uint64_t bits, int size, bool bigEndian) {
    std::string out;
    for (int i = 0; i < size; i++) out += static_cast<char>(bits >> (8 * i) & 0xFF);
    return bigEndian ? std::string(out.rbegin(), out.rend()) : out;
}

// Seven bits go in each byte, and every byte but the last has its top bit set. 200 (0xC8) leaves
// 48 as the last byte and 1 after the shift, giving 81 48; 0 gives the single byte 00.
std::string EncodeDeltaTime(int32_t value) {
    std::string out(1, static_cast<char>(value & 0x7F));
    int32_t v = value;
    for (int i = 0; i < 3; i++) {
        v >>= 7;  // arithmetic: a negative value keeps its sign and takes all four bytes
        if (v == 0) break;
        out.insert(out.begin(), static_cast<char>((v & 0xFF) | 0x80));
    }
    return out;
}

std::string EncodeCodePoint(uint32_t c, int unitBytes, bool bigEndian) {
    std::string out;
    auto put = [&out](uint32_t b) { out += static_cast<char>(b & 0xFF); };
    if (unitBytes == 1) {
        if (c <= 0x7F) {
            put(c);
        } else if (c < 0x800) {
            put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            // For example, 0x20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
            put(0xE0 | c >> 12), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
        } else {
            put(0xF0 | c >> 18), put(0x80 | (c >> 12 & 0x3F)), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
        }
    } else if (unitBytes == 2) {
        if (c <= 0xFFFF) {
            out = IntegerBytes(c, 2, bigEndian);
        } else {
            // Beyond 16 bits a surrogate pair is made: 0x1F600 leaves 0xF600, which gives D83D and
            // DE00. The byte order applies inside each unit; the high surrogate comes first either
            // way.
            uint32_t m = c - 0x10000;
            out = IntegerBytes(0xD800 | m >> 10, 2, bigEndian) + IntegerBytes(0xDC00 | (m & 0x3FF), 2, bigEndian);
        }
    } else if (unitBytes == 4) {
        out = IntegerBytes(c, 4, bigEndian);
    }
    return out;
}

std::string EncodeTypedValue(const std::string& value, const std::string& typeName) {
    const DataType* type = FindDataType(LowerCase(typeName), kEncoderType);
    if (type == nullptr) return "";
    switch (type->kind) {
    case DataKind::Signed:
    case DataKind::Unsigned: {
        uint64_t bits = type->width <= 2 ? Reading32(value) : Reading64(value);
        return IntegerBytes(bits, type->width, type->bigEndian);
    }
    case DataKind::Single:
        return IntegerBytes(std::bit_cast<uint32_t>(static_cast<float>(ReadFloatText(value))), 4, type->bigEndian);
    case DataKind::Double: return IntegerBytes(std::bit_cast<uint64_t>(ReadFloatText(value)), 8, type->bigEndian);
    case DataKind::DeltaTime: return EncodeDeltaTime(static_cast<int32_t>(static_cast<uint32_t>(Reading64(value))));
    }
    return "";
}

std::string GetPanelRowTypeName(uint8_t row) {
    if (row == 0 || row > panelSlotCount || row > kMaxPanelSlots) return "unknown";
    const PanelSlot& slot = panelSlots[row - 1];
    const std::string kind = slot.kind.Get();
    const bool big = slot.bigEndian != 0;
    if (kind == "I") {
        // Indexed by the size in bytes; an empty entry marks a size without an integer type.
        const char* names[] = {"", "byte", "word", "", "dword", "", "", "", "qword"};
        if (slot.size > 8 || names[slot.size][0] == '\0') return "unknown";
        std::string name = names[slot.size];
        // The b is put on before the u, giving "ubdword" as the integer type table spells it; the
        // reverse order would give an unknown name.
        if (big) name = "b" + name;
        if (slot.isSigned == 0) name = "u" + name;
        return name;
    }
    if (kind == "F") {
        if (slot.size == 6) return "real";
        if (slot.size == 4) return big ? "bsingle" : "single";
        if (slot.size == 8) return big ? "bdouble" : "double";
        return "unknown";
    }
    if (kind == "U") {
        if (slot.size != 1 && slot.size != 2 && slot.size != 4) return "unknown";
        std::string name = slot.size == 1 ? "utf-8" : slot.size == 2 ? "utf-16" : "utf-32";
        return big ? name + "be" : name;
    }
    if (kind == "D") return "dtime";
    return "unknown";
}
