/*
 * A constant table gives the width, byte order and kind behind each type name, and a linear search
 * returns the row whose name matches and whose service bits include the caller's.
 */
#include "views/data_types.h"

namespace {

constexpr uint8_t kBoth = kEncoderType | kConsoleType;

// Names occur once, so the order of the rows does not affect a lookup.
constexpr DataType kDataTypes[] = {
    {"byte", 1, false, DataKind::Signed, kBoth},           {"ubyte", 1, false, DataKind::Unsigned, kBoth},
    {"bbyte", 1, true, DataKind::Signed, kEncoderType},    {"ubbyte", 1, true, DataKind::Unsigned, kEncoderType},
    {"word", 2, false, DataKind::Signed, kBoth},           {"uword", 2, false, DataKind::Unsigned, kBoth},
    {"bword", 2, true, DataKind::Signed, kBoth},           {"ubword", 2, true, DataKind::Unsigned, kBoth},
    {"dword", 4, false, DataKind::Signed, kBoth},          {"udword", 4, false, DataKind::Unsigned, kBoth},
    {"bdword", 4, true, DataKind::Signed, kBoth},          {"ubdword", 4, true, DataKind::Unsigned, kBoth},
    {"qword", 8, false, DataKind::Signed, kBoth},          {"uqword", 8, false, DataKind::Unsigned, kBoth},
    {"bqword", 8, true, DataKind::Signed, kBoth},          {"ubqword", 8, true, DataKind::Unsigned, kBoth},
    {"utf-32", 4, false, DataKind::Unsigned, kConsoleType}, {"utf-32be", 4, true, DataKind::Unsigned, kConsoleType},
    {"single", 4, false, DataKind::Single, kBoth},         {"bsingle", 4, true, DataKind::Single, kBoth},
    {"double", 8, false, DataKind::Double, kBoth},         {"bdouble", 8, true, DataKind::Double, kBoth},
    {"dtime", 0, false, DataKind::DeltaTime, kEncoderType},
};

}  // namespace

// The comparison is exact, so the name must already be lower case. One shared bit in `knownTo` is
// enough: "utf-32" is found with kConsoleType but not with kEncoderType. The pointer leads into
// the constant table and stays valid.
const DataType* FindDataType(std::string_view name, uint8_t user) {
    for (const DataType& type : kDataTypes)
        if (type.name == name && (type.knownTo & user) != 0) return &type;
    return nullptr;
}
