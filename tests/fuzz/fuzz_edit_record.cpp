// Arbitrary bytes as an edit record found in the program directory: the reader must call it
// unready, damaged or whole, never crash or read past the bytes it was given, and a record it
// calls whole must be the one the writer would write for what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/edit_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EditRecord record;
    if (DecodeEditRecord(data, size, record) != RecordState::Ready) return 0;
    // What the start-up recovery relies on before it touches the file.
    if (record.first == 0 || record.first - 1 > record.newLength ||
        record.dataLength > record.newLength - (record.first - 1) || record.headLength > record.first - 1 ||
        record.headLength > kEditRecordHeadBytes || record.sourceName.find('/') != std::string::npos)
        std::abort();
    uint8_t again[kEditRecordHeaderBytes];
    EncodeEditRecord(record, again);
    if (std::memcmp(again, data, kEditRecordHeaderBytes) != 0) std::abort();
    return 0;
}
