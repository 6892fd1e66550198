// The data types that values are read and written as: name, width, byte order and kind.
#pragma once
#include <cstdint>
#include <string_view>

enum class DataKind : uint8_t { Signed, Unsigned, Single, Double, DeltaTime };

// Which services know a type: the value encoder (the panel's edits, data synthesis) and the
// console's typed values in the file.
constexpr uint8_t kEncoderType = 1;
constexpr uint8_t kConsoleType = 2;

struct DataType {
    std::string_view name;  // lower case
    uint8_t width;          // bytes; 0 where it depends on the value
    bool bigEndian;
    DataKind kind;
    uint8_t knownTo;        // kEncoderType, kConsoleType or both
};

// The type of that lower-case name among those `user` knows; nullptr for any other name.
const DataType* FindDataType(std::string_view name, uint8_t user);
