// How the evaluator reads a file-mapped variable: the typed file values install their reader here,
// so that the evaluator does not depend on the open file.
#pragma once
#include <cstdint>
#include <string>

// Reads element `element` of file-mapped variable `variable` (1..100) and returns its value text.
using MappedValueReader = std::string (*)(int16_t variable, int16_t element);

void SetMappedValueReader(MappedValueReader reader);  // nullptr: every mapped read gives ""
std::string ReadMappedValueThroughReader(int16_t variable, int16_t element);
