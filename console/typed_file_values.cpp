#include "console/typed_file_values.h"

#include <bit>
#include <cstring>

#include "console/console_variables.h"
#include "console/value_text.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/number_text.h"
#include "views/data_types.h"

namespace {

const DataType* FindType(std::string_view name) { return FindDataType(name, kConsoleType); }

// The value as an unsigned integer of the type's width, from the bytes in file order.
uint64_t Assemble(const uint8_t* bytes, const DataType& type) {
    uint64_t value = 0;
    for (int i = 0; i < type.width; ++i) {
        int from = type.bigEndian ? i : type.width - 1 - i;
        value = value << 8 | bytes[from];
    }
    return value;
}

void Spread(uint64_t value, const DataType& type, uint8_t* bytes) {
    for (int i = 0; i < type.width; ++i) {
        int to = type.bigEndian ? type.width - 1 - i : i;
        bytes[to] = static_cast<uint8_t>(value >> (8 * i));
    }
}

int64_t SignExtend(uint64_t value, int width) {
    if (width == 8) return static_cast<int64_t>(value);
    uint64_t sign = uint64_t{1} << (8 * width - 1);
    // Moves the sign bit's weight below zero: for width 1, 0xFF becomes 0x7F - 0x80 = -1, while
    // 0x7F becomes 0xFF - 0x80 = 127.
    return static_cast<int64_t>((value ^ sign) - sign);
}

}  // namespace

int TypedValueWidth(std::string_view typeName) {
    const DataType* type = FindType(typeName);
    return type ? type->width : 0;
}

std::string ReadTypedValue(std::string_view typeName, uint64_t position) {
    const DataType* type = FindType(typeName);
    if (!type) return "";
    uint8_t bytes[8] = {};
    size_t got = 0;
    if (FileRead(inputFile, position, bytes, type->width, &got) != 0) got = 0;
    // Whatever the file did not give reads as zero bytes.
    for (size_t i = got; i < type->width; ++i) bytes[i] = 0;
    uint64_t value = Assemble(bytes, *type);
    switch (type->kind) {
    case DataKind::Signed: return FormatSigned(SignExtend(value, type->width));
    case DataKind::Unsigned: return FormatUnsigned(value);
    case DataKind::Single: return FormatSingle(std::bit_cast<float>(static_cast<uint32_t>(value)));
    case DataKind::Double: return FormatDouble(std::bit_cast<double>(value));
    case DataKind::DeltaTime: break;
    }
    return "";
}

uint64_t MappedElementPosition(uint64_t mappedOffset, int64_t element, int width) {
    int64_t step = element * width;
    // Element 0 lies at the offset itself. With offset 9 and width 4, element -2 gives 9 - 8 = 1,
    // the first byte, and element -3 gives 0.
    if (step >= 0) return mappedOffset + static_cast<uint64_t>(step);
    uint64_t back = static_cast<uint64_t>(-step);
    return back < mappedOffset ? mappedOffset - back : 0;
}

std::string ReadMappedValue(int16_t variable, int16_t element) {
    if (variable < 1 || variable > kMaxConsoleVars) return "";
    const ConsoleVariable& entry = consoleSession.consoleVars[variable - 1];
    int width = TypedValueWidth(entry.typeName);
    if (width == 0) return "";
    uint64_t position = MappedElementPosition(entry.mappedOffset, element, width);
    if (position == 0) return ErrorText("Invalid seek");
    return ReadTypedValue(entry.typeName, position);
}

TypedWriteResult WriteTypedValue(std::string_view typeName, std::string_view valueText, uint64_t position) {
    if (!editState.writeEnabled) return TypedWriteResult::WritingOff;
    const DataType* type = FindType(typeName);
    if (!type) return TypedWriteResult::UnknownType;
    uint64_t bits = 0;
    if (type->kind == DataKind::Single) {
        bits = std::bit_cast<uint32_t>(static_cast<float>(ValueTextNumber(valueText)));
    } else if (type->kind == DataKind::Double) {
        bits = std::bit_cast<uint64_t>(ValueTextNumber(valueText));
    } else {
        IntegerTextRule rule;
        rule.prefixes = false;
        bits = ReadIntegerText(valueText, rule).Bits();
    }
    uint8_t bytes[8] = {};
    Spread(bits, *type, bytes);
    return FileWrite(inputFile, position, bytes, type->width) == 0 ? TypedWriteResult::Written
                                                                   : TypedWriteResult::Failed;
}

