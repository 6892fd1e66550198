// Arbitrary bytes as a backup's side record found in the program directory: the reader must take
// them for a whole record or refuse them, never crash or read past the bytes it was given, and a
// record it takes must be the one the writer would write for what it read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/backup_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BackupSideRecord record;
    if (!DecodeBackupSideRecord(data, size, record)) return 0;
    if (record.targetPath.size() > kBackupPathBytes) std::abort();
    uint8_t again[kBackupSideRecordBytes];
    EncodeBackupSideRecord(record, again);
    if (std::memcmp(again, data, kBackupSideRecordBytes) != 0) std::abort();
    return 0;
}
