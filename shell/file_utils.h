// Byte ranges between open files, free temporary names, byte reversal.
#pragma once
#include <cstdint>
#include <string>

constexpr uint64_t kCopyChunk = 16384;

// Copies source bytes start..end (1-based, inclusive) to the destination from destPos on.
// 0 when done; non-zero for a failed write or a short read (never a code that reads as 0).
// With `syncNext` the caller syncs the destination right after, and its writing to disk starts early.
constexpr bool kSyncNext = true;
uint8_t CopyFileRange(int16_t source, uint64_t start, uint64_t end, int16_t dest, uint64_t destPos,
                      bool syncNext = false);
// "x" + hexadecimal number + ".tmp" not present in programDir, or "" when none is free.
std::string FindFreeTempName();
// Claims a free temporary name (`prefix` + hexadecimal number + ".tmp") by creating it exclusively
// as file `number`; "" when none could be had.
std::string CreateFreeTempFile(int number, char prefix = 'x');
// Blocks > Export writes its block under this prefix before the rename to the exchange file: no
// backup ("x"), record or copy buffer ever takes such a name, so a start can tell a killed run's one.
constexpr char kExportTempPrefix = 'e';
std::string ReverseString(const std::string& bytes);
