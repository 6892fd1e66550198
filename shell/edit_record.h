// The record a length-changing edit keeps in the program directory while it runs: which file,
// the bytes its changed range ends up with, and the length it ends with. It is written and
// synced before the file is touched, so that a later start can finish the edit after a crash.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixel_window.h"

// The fixed-size header; the after-image follows it unless it lies in a named file.
constexpr size_t kEditRecordHeaderBytes = 512;
constexpr size_t kEditRecordPathBytes = 400;    // the path is kept for messages only
constexpr size_t kEditRecordSourceBytes = 32;
constexpr uint32_t kEditRecordHeadBytes = 4096;  // of the untouched bytes before `first`, checked

struct EditRecord {
    FileIdentity target;
    uint64_t oldLength = 0;
    uint64_t newLength = 0;
    uint64_t first = 1;        // 1-based position where the after-image goes
    uint64_t dataLength = 0;   // bytes of the after-image
    uint64_t dataSum = 0;      // DataChecksum of the after-image
    uint32_t headLength = 0;   // the old file's last bytes before `first` (at most kEditRecordHeadBytes)...
    uint64_t headSum = 0;      // ...and their checksum: a reused file number is not the same file
    std::string targetPath;    // cut to kEditRecordPathBytes
    std::string sourceName;    // "" when the after-image follows the header, else a file in programDir
};

enum class RecordState {
    Ready,    // a whole record
    Unready,  // its header was never written: the file it was for had not been touched
    Damaged,  // neither: foreign, torn or changed; never applied
};

// Field by field, little-endian, at fixed offsets.
void EncodeEditRecord(const EditRecord& record, uint8_t* out);
RecordState DecodeEditRecord(const uint8_t* in, size_t size, EditRecord& record);

// CRC-32 of the header's own fields.
uint32_t Crc32(uint32_t crc, const uint8_t* bytes, size_t count);

// A 64-bit checksum of long byte runs, fed in pieces of any size: four lanes of multiply-and-rotate
// rounds, several times faster than a CRC, so that checking a record's bytes costs little beside
// copying them.
class DataChecksum {
public:
    void Add(const uint8_t* bytes, size_t count);
    uint64_t Value() const;

private:
    uint64_t lanes_[4] = {0x60EA27EEADC0B5D6ull, 0xC2B2AE3D27D4EB4Full, 0, 0x61C8864E7A143579ull};
    uint8_t pending_[32] = {};
    size_t pendingBytes_ = 0;
    uint64_t total_ = 0;
};
// DataChecksum of `count` bytes of the open file `number` from `start` on; false when they cannot all be read.
bool FileRangeSum(int number, uint64_t start, uint64_t count, uint64_t& sum);
// The open file still holds the bytes before the record's range that it held when it was written.
bool HeadMatches(const EditRecord& record);

// True for the names edit records take: "j" + upper-case hexadecimal number + ".tmp".
bool IsEditRecordName(const std::string& name);

// A record being written by this run; the file stays open and locked until it is finished.
struct OpenEditRecord {
    int number = 0;
    std::string name;
};
// Creates a new, locked record file in programDir; number 0 when none could be made.
OpenEditRecord CreateEditRecord();
// Computes the checksums of the after-image (from the record or its source file) and of the open file's
// head, writes the header and syncs it and the directory. 0 when the record is on disk whole.
int SealEditRecord(const OpenEditRecord& open, EditRecord& record);
// Deletes the record: the edit is done, or the file was never touched.
void DiscardEditRecord(OpenEditRecord& open);
// Closes the record and leaves it for a later start: the file holds a part of the edit.
void KeepEditRecord(OpenEditRecord& open);

enum class ApplyResult {
    Done,
    Unchanged,  // failed, and the open file is as this call found it
    Torn,       // failed part way: the record is needed to finish the edit
};
// Writes the after-image, which file `from` holds from `fromPos` on, into the open file and gives
// the file its new length; synced when done.
ApplyResult ApplyEditRecord(const EditRecord& record, int from, uint64_t fromPos);
