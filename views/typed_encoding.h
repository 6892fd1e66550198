// Values turned into the bytes of a data type, and the data type names of the panel rows.
#pragma once
#include <cstdint>
#include <string>

// The bytes of `value` read as the type `typeName` ("word", "ubdword", "single", "dtime"...),
// in file order; "" for a name this does not know.
std::string EncodeTypedValue(const std::string& value, const std::string& typeName);
// The lower-case type name of panel row `row` (1 .. 8); "unknown" above panelSlotCount.
std::string GetPanelRowTypeName(uint8_t row);

// The low `size` bytes of `bits`, least significant first, or most significant first when big-endian.
std::string IntegerBytes(uint64_t bits, int size, bool bigEndian);
// A delta-time of 1 to 4 bytes, most significant group first; the shifts copy the sign bit in.
std::string EncodeDeltaTime(int32_t value);
// A code point as UTF-8, UTF-16 or UTF-32 (unitBytes 1, 2 or 4); surrogate values are encoded as given.
std::string EncodeCodePoint(uint32_t codePoint, int unitBytes, bool bigEndian);
