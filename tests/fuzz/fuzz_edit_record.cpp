// Arbitrary bytes as an edit record found in the program directory: the reader must call it
// damaged or tell its state, never crash or read past the bytes it was given, and a record it
// reads must be the one the writer would write for what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/recovery/edit_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditRecord record;
    if (DecodeEditRecord(data, size, record) == RecordState::Damaged) return 0;
    // What the start-up recovery relies on before it touches the file.
    const uint64_t last = LastWritten(record);
    if (record.first == 0 || record.first - 1 > record.newLength ||
        record.dataLength > record.newLength - (record.first - 1) || record.headLength > record.first - 1 ||
        record.headLength > kEditRecordHeadBytes || record.sourceName.find('/') != std::string::npos ||
        record.pieces != PieceCount(record) || last > record.newLength)
        std::abort();
    // The pieces tile the range, each ending where the next starts.
    uint64_t p = record.first, pieces = 0;
    for (; p <= RangeEnd(record) && pieces < 4096; pieces++) {
        if (PieceIndex(record, p) != pieces || PieceEnd(record, p) < p) std::abort();
        p = PieceEnd(record, p) + 1;
    }
    if (p > RangeEnd(record) && pieces != record.pieces) std::abort();
    uint8_t again[kEditRecordHeaderBytes];
    EncodeEditRecord(record, again);
    if (std::memcmp(again, data, kEditRecordHeaderBytes) != 0) std::abort();
    return 0;
}
