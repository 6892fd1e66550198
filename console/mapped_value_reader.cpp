/*
 * Holds the one installed reader function and forwards mapped reads to it, answering "" while none
 * is set.
 */
#include "console/mapped_value_reader.h"

namespace {
MappedValueReader mappedValueReader = nullptr;
}

void SetMappedValueReader(MappedValueReader reader) { mappedValueReader = reader; }

std::string ReadMappedValueThroughReader(int16_t variable, int16_t element) {
    return mappedValueReader ? mappedValueReader(variable, element) : std::string();
}
