/*
 * Writes, checks and replays the record that lets an interrupted edit be finished. An edit creates
 * a locked record, puts the after-image behind 512 still-blank header bytes or names a file that
 * holds it, and then seals it, which writes the header last. Only then may the range be applied to
 * inputFile; afterwards the record is discarded, or kept if the file was left torn. Recovery
 * decodes the header, compares the head checksum and applies the same record again: positions are
 * absolute, so repeating it gives the same bytes.
 */
#include "shell/edit_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/little_endian.h"

namespace {

constexpr char kMagic[8] = {'K', 'A', 'V', 'E', 'L', 'R', 'E', 'C'};
constexpr uint16_t kVersion = 1;
constexpr size_t kPathAt = 84;
// The CRC takes the last four header bytes, 508 to 511, and covers the 508 before them.
constexpr size_t kHeaderCrcAt = kEditRecordHeaderBytes - 4;
// Positions and lengths far below the 64-bit limit, so that no sum of two of them wraps.
constexpr uint64_t kLengthLimit = 1ull << 62;
constexpr size_t kSumChunk = 1 << 20;

// Entry i is the CRC remainder of the single byte i, low bit first. For i = 128 seven shifts bring
// the set bit down to 1, and the eighth turns it into 0xEDB88320.
constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrc = MakeCrcTable();

// All five are odd, so multiplying by one modulo 2^64 loses no information. Changing any of them
// makes the sums in existing records fail.
constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                   kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;

// Little-endian whatever the machine: the record may be read on another one.
uint64_t Word(const uint8_t* p) {
    return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24 | uint64_t{p[4]} << 32 |
           uint64_t{p[5]} << 40 | uint64_t{p[6]} << 48 | uint64_t{p[7]} << 56;
}

// n must lie in 1 to 63: with 0 the right shift would be by 64 bits, which is undefined.
uint64_t Rotl(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }
uint64_t Round(uint64_t lane, uint64_t word) { return Rotl(lane + word * kP2, 31) * kP1; }

// The head ends before the changed range, and inside the file as it was.
uint64_t HeadEnd(const EditRecord& r) { return std::min(r.first - 1, r.oldLength); }

// Recovery appends this name to programDir, opens the file and later deletes it, so a separator, a
// drive colon or a dot name must not lead out of that directory.
bool UsableSourceName(const std::string& name) {
    return name != "." && name != ".." && name.find_first_of("/\\:") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

// The inversion on entry undoes the one on exit, so passing an earlier result as crc continues it
// over the next piece; a fresh sum starts with 0.
uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
    crc = ~crc;
    for (; n > 0; n--, p++) crc = kCrc[(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void DataChecksum::Add(const uint8_t* p, size_t n) {
    total_ += n;
    // Lanes in locals: stores to the members could alias the bytes and stop the loop from streaming.
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    auto block = [&](const uint8_t* q) {
        a = Round(a, Word(q));
        b = Round(b, Word(q + 8));
        c = Round(c, Word(q + 16));
        d = Round(d, Word(q + 24));
    };
    // Bytes left from the last call go first, so the sum depends on the byte stream and not on how
    // it was cut up. After 20 bytes, a call with 50 takes 12 to fill the block and leaves 38.
    if (pendingBytes_ > 0) {
        size_t take = std::min(n, sizeof pending_ - pendingBytes_);
        std::memcpy(pending_ + pendingBytes_, p, take);
        pendingBytes_ += take;
        p += take;
        n -= take;
        if (pendingBytes_ == sizeof pending_) {
            block(pending_);
            pendingBytes_ = 0;
        }
    }
    // If the block is still part full, the input is used up and must not overwrite it. Otherwise
    // whole blocks go straight from the input and fewer than 32 bytes are left to store.
    if (pendingBytes_ == 0) {
        for (; n >= 32; n -= 32, p += 32) block(p);
        std::memcpy(pending_, p, n);
        pendingBytes_ = n;
    }
    lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
}

// Works on copies and changes no member, so more bytes may be added afterwards. The total length
// is mixed in as well as the lanes.
uint64_t DataChecksum::Value() const {
    uint64_t h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
    for (uint64_t lane : lanes_) h = (h ^ Round(0, lane)) * kP1 + kP4;
    h += total_;
    size_t i = 0;
    // The unfinished block goes in by words and then by bytes: 20 pending bytes make two words and
    // four single bytes.
    for (; i + 8 <= pendingBytes_; i += 8) h = Rotl(h ^ Round(0, Word(pending_ + i)), 27) * kP1 + kP4;
    for (; i < pendingBytes_; i++) h = Rotl(h ^ (pending_[i] * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

// Positions are 1-based. A count of 0 reads nothing and succeeds with the checksum of no bytes; on
// failure sum is left as it was.
bool FileRangeSum(int number, uint64_t start, uint64_t count, uint64_t& sum) {
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kSumChunk)));
    DataChecksum checksum;
    for (uint64_t done = 0; done < count;) {
        size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, kSumChunk));
        size_t got = 0;
        if (FileRead(number, start + done, chunk.data(), n, &got) != 0 || got != n) return false;
        checksum.Add(chunk.data(), n);
        done += n;
    }
    sum = checksum.Value();
    return true;
}

void EncodeEditRecord(const EditRecord& r, uint8_t* out) {
    // Zeroes the unused tail too, which the decoder insists on and the CRC covers.
    std::memset(out, 0, kEditRecordHeaderBytes);
    const std::string path = r.targetPath.substr(0, kEditRecordPathBytes);
    const std::string source = r.sourceName.substr(0, kEditRecordSourceBytes);
    std::memcpy(out, kMagic, 8);
    PutLE(out + 8, kVersion, 2);
    PutLE(out + 10, kEditRecordHeaderBytes, 2);
    PutLE(out + 12, path.size(), 2);
    PutLE(out + 14, source.size(), 2);
    PutLE(out + 16, r.target.device, 8);
    PutLE(out + 24, r.target.node, 8);
    PutLE(out + 32, r.oldLength, 8);
    PutLE(out + 40, r.newLength, 8);
    PutLE(out + 48, r.first, 8);
    PutLE(out + 56, r.dataLength, 8);
    PutLE(out + 64, r.dataSum, 8);
    PutLE(out + 72, r.headLength, 4);
    PutLE(out + 76, r.headSum, 8);
    std::memcpy(out + kPathAt, path.data(), path.size());
    std::memcpy(out + kPathAt + path.size(), source.data(), source.size());
    PutLE(out + kHeaderCrcAt, Crc32(0, out, kHeaderCrcAt), 4);
}

// r is assigned only for Ready. The offsets must match those in EncodeEditRecord; a change of
// layout needs a new kVersion, or old records would be misread.
RecordState DecodeEditRecord(const uint8_t* in, size_t size, EditRecord& r) {
    // The header is written last and in one piece: before that the file holds no header at all.
    if (size < kEditRecordHeaderBytes) return RecordState::Unready;
    // An after-image written before its header leaves these bytes zero. Testing for that ahead of
    // the magic keeps such a record Unready, which recovery removes, instead of Damaged, which it
    // keeps.
    bool blank = true;
    for (size_t i = 0; i < kEditRecordHeaderBytes && blank; i++) blank = in[i] == 0;
    if (blank) return RecordState::Unready;

    if (std::memcmp(in, kMagic, 8) != 0 || GetLE(in + 8, 2) != kVersion || GetLE(in + 10, 2) != kEditRecordHeaderBytes)
        return RecordState::Damaged;
    if (GetLE(in + kHeaderCrcAt, 4) != Crc32(0, in, kHeaderCrcAt)) return RecordState::Damaged;
    const size_t pathBytes = static_cast<size_t>(GetLE(in + 12, 2));
    const size_t sourceBytes = static_cast<size_t>(GetLE(in + 14, 2));
    if (pathBytes > kEditRecordPathBytes || sourceBytes > kEditRecordSourceBytes) return RecordState::Damaged;
    for (size_t i = kPathAt + pathBytes + sourceBytes; i < kHeaderCrcAt; i++)
        if (in[i] != 0) return RecordState::Damaged;

    EditRecord d;
    d.target.device = GetLE(in + 16, 8);
    d.target.node = GetLE(in + 24, 8);
    d.oldLength = GetLE(in + 32, 8);
    d.newLength = GetLE(in + 40, 8);
    d.first = GetLE(in + 48, 8);
    d.dataLength = GetLE(in + 56, 8);
    d.dataSum = GetLE(in + 64, 8);
    d.headLength = static_cast<uint32_t>(GetLE(in + 72, 4));
    d.headSum = GetLE(in + 76, 8);
    d.targetPath.assign(reinterpret_cast<const char*>(in + kPathAt), pathBytes);
    d.sourceName.assign(reinterpret_cast<const char*>(in + kPathAt + pathBytes), sourceBytes);
    if (d.oldLength >= kLengthLimit || d.newLength >= kLengthLimit || d.dataLength >= kLengthLimit)
        return RecordState::Damaged;
    // The after-image lies inside the new length and starts at a real position.
    if (d.first == 0 || d.first - 1 > d.newLength || d.dataLength > d.newLength - (d.first - 1))
        return RecordState::Damaged;
    // HeadEnd subtracts 1 from first, so this has to follow the test for 0.
    if (d.headLength > kEditRecordHeadBytes || d.headLength > HeadEnd(d)) return RecordState::Damaged;
    if (!d.sourceName.empty() && !UsableSourceName(d.sourceName)) return RecordState::Damaged;
    r = d;
    return RecordState::Ready;
}

// With first 5001, oldLength 10000 and headLength 4096 this sums positions 905 to 5000. An edit at
// position 1 has no head, so nothing is read.
bool HeadMatches(const EditRecord& r) {
    uint64_t sum = 0;
    return FileRangeSum(inputFile, HeadEnd(r) - r.headLength + 1, r.headLength, sum) && sum == r.headSum;
}

bool IsEditRecordName(const std::string& name) {
    // Six characters are the shortest name, as in "j0.tmp"; "j1F.tmp" passes and "j1f.tmp" does
    // not.
    if (name.size() < 6 || name[0] != 'j' || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    for (size_t i = 1; i + 4 < name.size(); i++)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'F'))) return false;
    return true;
}

OpenEditRecord CreateEditRecord() {
    OpenEditRecord open;
    int number = FreeFileNumber();
    if (number == 0) return open;
    std::string name = CreateFreeTempFile(number, 'j');
    if (name.empty()) return open;
    // Held while this run writes and applies it, so that another start never takes it as left behind.
    FileLock(number);
    open.number = number;
    open.name = name;
    return open;
}

// Must run before inputFile is touched. Fills in dataSum, headLength and headSum of r; the caller
// has set the other fields and, without a source file, already written the data.
int SealEditRecord(const OpenEditRecord& open, EditRecord& r) {
    uint64_t sum = 0;
    if (r.sourceName.empty()) {
        // The data must reach the disk before the header does, or a crash could leave a valid
        // header over missing bytes.
        if (FileSyncData(open.number) != 0) return 1;
        // Read back from the record itself: what the header vouches for is what a later start will find.
        const uint64_t filled = r.dataLength > 0 ? kEditRecordHeaderBytes + r.dataLength : 0;
        if (FileLength(open.number) != filled ||
            !FileRangeSum(open.number, kEditRecordHeaderBytes + 1, r.dataLength, sum))
            return 1;
    } else {
        int source = FreeFileNumber();
        if (source == 0 || FileOpen(source, programDir + r.sourceName, FileMode::ReadOnly) != 0) return 1;
        // The source must be exactly the after-image, with no byte more, because recovery checks
        // the same length.
        bool read = FileLength(source) == r.dataLength && FileRangeSum(source, 1, r.dataLength, sum);
        FileClose(source);
        if (!read) return 1;
    }
    r.dataSum = sum;
    r.headLength = static_cast<uint32_t>(std::min<uint64_t>(kEditRecordHeadBytes, HeadEnd(r)));
    if (!FileRangeSum(inputFile, HeadEnd(r) - r.headLength + 1, r.headLength, r.headSum)) return 1;
    uint8_t header[kEditRecordHeaderBytes];
    EncodeEditRecord(r, header);
    if (FileWrite(open.number, 1, header, sizeof header) != 0 || FileSyncData(open.number) != 0) return 1;
    DirectorySync(programDir);  // where the file system has no such call, the record is still whole
    return 0;
}

// Number 0 means no record was made, so this may be called after a failed create and a second call
// does nothing.
void DiscardEditRecord(OpenEditRecord& open) {
    if (open.number == 0) return;
    FileDelete(programDir + open.name);  // before the lock goes with the close
    FileClose(open.number);
    DirectorySync(programDir);
    open = OpenEditRecord{};
}

void KeepEditRecord(OpenEditRecord& open) {
    if (open.number == 0) return;
    FileClose(open.number);
    open = OpenEditRecord{};
}

// Position a of the file comes from fromPos + (a - first) of the source. With length 1000, first
// 901 and 300 bytes, 1001 to 1200 are written first and then 901 to 1000.
ApplyResult ApplyEditRecord(const EditRecord& r, int from, uint64_t fromPos) {
    const uint64_t length = FileLength(inputFile);
    const uint64_t lastWritten = r.first - 1 + r.dataLength;  // first - 1 when nothing is written
    auto write = [&](uint64_t a, uint64_t b) {
        return CopyFileRange(static_cast<int16_t>(from), fromPos + (a - r.first), fromPos + (b - r.first), inputFile, a,
                             kSyncNext);
    };
    // Past the current end first: a full disk shows there, before any byte the file holds has changed.
    const uint64_t growFrom = std::max(length + 1, r.first);
    if (r.dataLength > 0 && growFrom <= lastWritten && write(growFrom, lastWritten) != 0) {
        // Only added bytes were written so far, so cutting them off restores the file; the length
        // is read back to prove it.
        bool lengthBack = FileSetLength(inputFile, length) == 0 && FileLength(inputFile) == length;
        return lengthBack ? ApplyResult::Unchanged : ApplyResult::Torn;
    }
    const uint64_t inPlaceEnd = std::min(length, lastWritten);
    // From here old bytes may be overwritten, so a failure is Torn and only the record can
    // complete the edit.
    if (r.first <= inPlaceEnd && write(r.first, inPlaceEnd) != 0) return ApplyResult::Torn;
    // A shortening edit is cut only now, after its moved bytes have been written.
    if (FileLength(inputFile) != r.newLength && FileSetLength(inputFile, r.newLength) != 0) return ApplyResult::Torn;
    if (FileLength(inputFile) != r.newLength || FileSyncData(inputFile) != 0) return ApplyResult::Torn;
    return ApplyResult::Done;
}
