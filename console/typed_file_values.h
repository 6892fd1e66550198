// Single values of the console's data types, read from and written to the open file.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Bytes of one value of the type ("byte" .. "bdouble"); 0 for a name the console does not know.
int TypedValueWidth(std::string_view typeName);

// The text of one value read at `position` of the open file (1-based, 0 = the current position);
// bytes past the end read as 0. "" for an unknown type name.
std::string ReadTypedValue(std::string_view typeName, uint64_t position = 0);

// Element `element` of file-mapped variable `variable` (1..100): its value text, "" for an unknown
// type, or an error text when the element would lie before the start of the file.
std::string ReadMappedValue(int16_t variable, int16_t element);

// 1-based file position of element `element` of a map; 0 when it would lie before the file's start.
uint64_t MappedElementPosition(uint64_t mappedOffset, int64_t element, int width);

enum class TypedWriteResult : uint8_t { Written, WritingOff, UnknownType, Failed };

// Writes the value text as one value of the type at `position` (1-based, 0 = the current position),
// only while writing is enabled.
TypedWriteResult WriteTypedValue(std::string_view typeName, std::string_view valueText, uint64_t position = 0);

