// The record a length-changing edit keeps in the program directory while it runs: which file, the
// range it changes, the bytes that range ends up with, and checksums of the range's old and new
// bytes in pieces. A later start finishes the edit from it after a crash, but only where the file's
// own bytes show a state the edit can have left.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_window.h"

// The fixed-size header at the start of the record; the after-image and the piece table follow it.
constexpr size_t kEditRecordHeaderBytes = 512;
constexpr size_t kEditRecordPathBytes = 360;    // the path is kept for messages only
constexpr size_t kEditRecordSourceBytes = 32;
constexpr uint32_t kEditRecordHeadBytes = 4096;  // of the untouched bytes before `first`, checked
// The range is summed in pieces that end at every multiple of this in the file and at the old and the
// new end: a kill or a power cut leaves each piece whole, old or new, because the file is written in
// pages and every write of the edit starts on a piece boundary.
constexpr uint64_t kEditRecordPiece = 4096;

enum class RecordState {
    Filling,  // its bytes were being gathered: the file it names was not touched
    Sealed,   // a whole record: the file may hold a part of the edit
    Free,     // its edit ended; kept by its run for the next edit
    Damaged,  // none of these: foreign, torn, cut short or changed; never applied
};

struct EditRecord {
    RecordState state = RecordState::Sealed;
    FileIdentity target;
    uint64_t oldLength = 0;
    uint64_t newLength = 0;
    uint64_t first = 1;        // 1-based position where the after-image goes
    uint64_t dataLength = 0;   // bytes of the after-image
    uint64_t dataAt = 0;       // 0-based offset of the after-image in the record (or in its source file)
    uint32_t headLength = 0;   // the old file's last bytes before `first` (at most kEditRecordHeadBytes)...
    uint64_t headSum = 0;      // ...and their checksum
    uint64_t tableAt = 0;      // 0-based offset of the piece table in the record
    uint64_t pieces = 0;
    uint64_t tableSum = 0;     // DataChecksum of the piece table
    std::string targetPath;    // cut to kEditRecordPathBytes
    std::string sourceName;    // "" when the after-image is in the record, else a file in programDir
    // Per piece, the checksum of its bytes before the edit (zeros past the old end) and after it
    // (unused for pieces past the new end). Not part of the header: they make the piece table.
    std::vector<uint64_t> oldSums, newSums;
};

// Field by field, little-endian, at fixed offsets.
void EncodeEditRecord(const EditRecord& record, uint8_t* out);
RecordState DecodeEditRecord(const uint8_t* in, size_t size, EditRecord& record);
// The piece table as it is stored: an old and a new checksum per piece.
std::vector<uint8_t> EncodePieceTable(const EditRecord& record);
bool DecodePieceTable(const std::vector<uint8_t>& table, EditRecord& record);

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

// The range the edit may change: first..RangeEnd, and the last position it writes.
uint64_t LastWritten(const EditRecord& record);
uint64_t RangeEnd(const EditRecord& record);
uint64_t PieceCount(const EditRecord& record);
// The piece that position `p` of the range lies in, and the last position of that piece.
uint64_t PieceIndex(const EditRecord& record, uint64_t p);
uint64_t PieceEnd(const EditRecord& record, uint64_t p);

// Checksums of one image of the range, fed its bytes in order from position `from` on.
class PieceSums {
public:
    PieceSums(const EditRecord& record, std::vector<uint64_t>& sums, uint64_t from);
    void Add(const uint8_t* bytes, size_t count);
    void AddZeros(uint64_t count);
    uint64_t Position() const { return position_; }

private:
    void Close();
    const EditRecord& record_;
    std::vector<uint64_t>& sums_;
    uint64_t position_, pieceEnd_ = 0;
    DataChecksum sum_;
};
// Feeds the bytes a copy moves to one or two images at once.
struct PieceSumsWatcher : CopyWatcher {
    PieceSums* a = nullptr;
    PieceSums* b = nullptr;
    void Seen(const uint8_t* bytes, size_t count) override;
};
// Feeds `count` bytes of file `number` from `start` on to `sums`; false when they cannot all be read.
bool AddFileBytes(int number, uint64_t start, uint64_t count, PieceSums& sums);

// The open file still holds the bytes before the record's range that it held when it was written.
bool HeadMatches(const EditRecord& record);

// True for the names edit records take: `prefix` + upper-case hexadecimal number + ".tmp". A record
// is made under a "k" name, which no other copy takes for a record, and renamed to its "j" name once it
// is locked.
bool IsEditRecordName(const std::string& name, char prefix = 'j');

// A record being written by this run, or its spare; the file stays open and locked until it is finished.
struct OpenEditRecord {
    int number = 0;
    std::string name;
};
// What this run holds of records: the record of its last finished edit, kept for the next one so that
// no edit pays for deleting a large file, and the record of the open file that could not be finished.
struct EditRecordFiles {
    OpenEditRecord spare;
    std::string held;         // while set, nothing more is written to the open file
    bool noticeDue = false;   // the message box about `held` is still to be shown
};
extern EditRecordFiles editRecordFiles;

// Claims a locked record for the open file under its record name and writes its first header, which
// names the file and the range and says "being filled", synced before any of its bytes. Fills in the
// record's identity, path, head and data offset. Number 0 when none could be made, and while a kept
// record holds the file (editRecordFiles.held).
OpenEditRecord BeginEditRecord(EditRecord& record);
// Writes the piece table and the sealed header, syncs them and the directory, and checks that the
// record under its name is still this one. A record whose bytes are in a source file gets its
// checksums here. 0 when the record is on disk whole; the open file may then be written.
int SealEditRecord(OpenEditRecord& open, EditRecord& record);
// Deletes the record: the file was not touched, or the edit's failure was undone.
void DiscardEditRecord(OpenEditRecord& open);
// The edit is done and its file synced: the record says so, and is kept as this run's spare under
// its "k" name.
void FinishEditRecord(OpenEditRecord& open, EditRecord& record);
// Closes the record and leaves it for a later start: the file holds a part of the edit, so nothing
// more is written to it in this run.
void KeepEditRecord(OpenEditRecord& open);
// Writing stops for the open file while `name` holds an edit of it that could not be finished.
void HoldWriting(const std::string& name);
// Deletes the spare; at exit.
void ReleaseSpareRecord();

enum class ApplyResult {
    Done,
    Unchanged,  // failed, and the open file is as this call found it
    Torn,       // failed part way: the record is needed to finish the edit
};
// Writes the after-image, which file `from` holds from `fromPos` on, into the open file and gives
// the file its new length; synced when done. The length changes in one call, and every write starts
// on a piece boundary.
ApplyResult ApplyEditRecord(const EditRecord& record, int from, uint64_t fromPos);
