// The checksums a record keeps: CRC-32 of its header, and the fast 64-bit sum of byte runs that
// checks the range's pieces, with the geometry that cuts the range into them.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "shell/recovery/edit_record.h"

namespace {

constexpr size_t kSumChunk = 1 << 20;
constexpr size_t kReadChunk = 256 * 1024;

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t c = i;
        // The reflected form of the polynomial, taken low bit first, which is why Crc32 shifts
        // right and indexes by the low byte.
        for (int k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrc = MakeCrcTable();

constexpr uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull,
                   kP4 = 0x85EBCA77C2B2AE63ull, kP5 = 0x27D4EB2F165667C5ull;

// Little-endian whatever the machine: the record may be read on another one.
uint64_t Word(const uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a shift of 32 or more would be
    // undefined.
    return uint64_t{p[0]} | uint64_t{p[1]} << 8 | uint64_t{p[2]} << 16 | uint64_t{p[3]} << 24 | uint64_t{p[4]} << 32 |
           uint64_t{p[5]} << 40 | uint64_t{p[6]} << 48 | uint64_t{p[7]} << 56;
}

// `n` must stay within 1..63, since a 64-bit shift by 64 is undefined.
uint64_t Rotl(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }
// Both multipliers are odd and a rotation loses nothing, so for a given lane two different words
// never give the same result.
uint64_t Round(uint64_t lane, uint64_t word) { return Rotl(lane + word * kP2, 31) * kP1; }

}  // namespace

uint32_t Crc32(uint32_t crc, const uint8_t* p, size_t n) {
    // Inverting on entry and exit lets calls chain: start with 0, then pass the last result to go
    // on with the next bytes.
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
    // With 20 bytes pending and 50 added, 12 complete a block, 32 go straight through and 6 stay
    // pending. The sum therefore doesn't depend on how the bytes were split between calls.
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
    // Still nonzero only when the input ran out before filling the block; storing here would then
    // overwrite the pending bytes.
    if (pendingBytes_ == 0) {
        for (; n >= 32; n -= 32, p += 32) block(p);
        std::memcpy(pending_, p, n);
        pendingBytes_ = n;
    }
    lanes_[0] = a, lanes_[1] = b, lanes_[2] = c, lanes_[3] = d;
}

// Works on a copy of the state, so more bytes may be added afterwards. A tail of 21 pending bytes
// goes in as two words and five single bytes.
uint64_t DataChecksum::Value() const {
    uint64_t h = Rotl(lanes_[0], 1) + Rotl(lanes_[1], 7) + Rotl(lanes_[2], 12) + Rotl(lanes_[3], 18);
    for (uint64_t lane : lanes_) h = (h ^ Round(0, lane)) * kP1 + kP4;
    h += total_;
    size_t i = 0;
    for (; i + 8 <= pendingBytes_; i += 8) h = Rotl(h ^ Round(0, Word(pending_ + i)), 27) * kP1 + kP4;
    for (; i < pendingBytes_; i++) h = Rotl(h ^ (pending_[i] * kP5), 11) * kP1;
    h ^= h >> 33;
    h *= kP2;
    h ^= h >> 29;
    h *= kP3;
    return h ^ (h >> 32);
}

// `start` is 1-based, like every file position here. A `count` of 0 reads nothing and succeeds
// with the sum of no bytes; on failure `sum` is left alone.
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

// With first 101 and 20 bytes this is 120; with no bytes it is first - 1, which makes a
// same-length range empty.
uint64_t LastWritten(const EditRecord& r) { return r.first - 1 + r.dataLength; }

// A same-length edit that moves nothing changes only what it writes; any other reaches both ends.
uint64_t RangeEnd(const EditRecord& r) {
    const uint64_t last = LastWritten(r);
    return r.oldLength == r.newLength ? last : std::max({last, r.oldLength, r.newLength});
}

// Counts the page boundaries between `first` and `p`, plus the old and new ends where they fall
// inside a page. For first 5000, old length 10000 and new length 12000 the pieces are 5000..8192,
// 8193..10000 and 10001..12000, so position 12000 has index 2.
uint64_t PieceIndex(const EditRecord& r, uint64_t p) {
    auto page = [](uint64_t q) { return (q - 1) / kEditRecordPiece; };
    // An end on a page boundary is already counted by page(), so it must not add a second piece.
    auto boundary = [&](uint64_t b) { return r.first < b && b <= p && (b - 1) % kEditRecordPiece != 0 ? 1 : 0; };
    uint64_t index = page(p) - page(r.first) + boundary(r.oldLength + 1);
    // Equal lengths share one boundary, which must count once.
    if (r.newLength != r.oldLength) index += boundary(r.newLength + 1);
    return index;
}

// Must cut exactly where PieceIndex counts. In the example there, 9000 ends at 10000, not at the
// page's 12288.
uint64_t PieceEnd(const EditRecord& r, uint64_t p) {
    uint64_t end = std::min(((p - 1) / kEditRecordPiece + 1) * kEditRecordPiece, RangeEnd(r));
    if (p <= r.oldLength) end = std::min(end, r.oldLength);
    if (p <= r.newLength) end = std::min(end, r.newLength);
    return end;
}

uint64_t PieceCount(const EditRecord& r) {
    const uint64_t end = RangeEnd(r);
    return end >= r.first ? PieceIndex(r, end) + 1 : 0;
}

// `from` must start a piece, or that piece's sum would cover only its tail. `r.pieces` must
// already be set, as it sizes the table. A table of the right size keeps its entries, so sums for
// different parts can go into one vector.
PieceSums::PieceSums(const EditRecord& r, std::vector<uint64_t>& sums, uint64_t from)
    : record_(r), sums_(sums), position_(from) {
    if (sums_.size() != r.pieces) sums_.assign(static_cast<size_t>(r.pieces), 0);
    // Past the range pieceEnd_ stays 0, and Add then ignores whatever it is fed.
    if (position_ <= RangeEnd(r)) pieceEnd_ = PieceEnd(r, position_);
}

void PieceSums::Close() {
    // Indexed by pieceEnd_ because position_ has already moved into the next piece.
    sums_[static_cast<size_t>(PieceIndex(record_, pieceEnd_))] = sum_.Value();
    sum_ = DataChecksum{};
    if (position_ <= RangeEnd(record_)) pieceEnd_ = PieceEnd(record_, position_);
}

// Bytes beyond the range are dropped. A piece gets its sum only once its last byte arrives, so a
// run must end on a piece end for its last piece to count.
void PieceSums::Add(const uint8_t* p, size_t n) {
    while (n > 0 && position_ <= pieceEnd_) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(n, pieceEnd_ - position_ + 1));
        sum_.Add(p, take);
        p += take;
        n -= take;
        position_ += take;
        if (position_ > pieceEnd_) Close();
    }
}

void PieceSums::AddZeros(uint64_t n) {
    static const uint8_t zeros[kEditRecordPiece] = {};
    for (; n > 0;) {
        const size_t take = static_cast<size_t>(std::min<uint64_t>(n, kEditRecordPiece));
        Add(zeros, take);
        n -= take;
    }
}

void PieceSumsWatcher::Seen(const uint8_t* bytes, size_t count) {
    if (a) a->Add(bytes, count);
    if (b) b->Add(bytes, count);
}

// On false, the pieces completed before the failed read are already in the table, so the caller
// must discard it.
bool AddFileBytes(int number, uint64_t start, uint64_t count, PieceSums& sums) {
    std::vector<uint8_t> chunk(static_cast<size_t>(std::min<uint64_t>(count, kReadChunk)));
    for (uint64_t done = 0; done < count;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(count - done, kReadChunk));
        size_t got = 0;
        if (FileRead(number, start + done, chunk.data(), n, &got) != 0 || got != n) return false;
        sums.Add(chunk.data(), n);
        done += n;
    }
    return true;
}
