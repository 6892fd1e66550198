// The Blocks menu: operations on the block of the open file, the copy buffer and the exchange file.
// Each changes the file and editState but never redraws; each returns a block result code.
#pragma once
#include <cstdint>
#include <string>

constexpr uint8_t kBlockDone = 0;
constexpr uint8_t kBlockNone = 1;
constexpr uint8_t kBlockCopyFailed = 2;
constexpr uint8_t kBlockNoBuffer = 3;
constexpr uint8_t kBlockWritingOff = 4;
constexpr uint8_t kBlockNothingToImport = 5;

uint8_t CopyBlock();
uint8_t CutBlock();
uint8_t PasteBlock();
uint8_t InsertBlock();
uint8_t ReplaceBlock();
uint8_t RemoveBlock();
uint8_t FillBlock();
uint8_t ExportBlock();
uint8_t ImportBlock();
uint8_t CompareBlock();
void ShowBlockResult(uint8_t code);

// This run's copy buffer: exists only once this run has created it (another run may share the id's name).
bool CopyBufferAvailable();
// The exit sequence deletes the buffer only when this run owns it.
bool CopyBufferOwned();

// Shared by the operations.
std::string ExchangeFileName();  // "shared.tmp"
// Opens this run's copy buffer emptied as file `number`, claiming its name on first use; 0 or an error.
int OpenCopyBufferForWriting(int number);
// Opens this run's copy buffer read-only as a free file number; 0 when it cannot be opened.
int OpenCopyBufferForReading();
// Writes the block's bytes, zeros where it reaches past the end of the open file, into `dest` from 1 on.
uint8_t CopyBlockBytes(int dest, bool syncNext = false);  // `syncNext`: the caller syncs `dest` next
// Replaces the open file's bytes first..last (last may be first - 1: nothing) with `count` bytes of
// `source` (0: none), the bytes after `last` following them; a range past the end lengthens nothing.
uint8_t SpliceOpenFile(uint64_t first, uint64_t last, int source, uint64_t count);
// Lengthens the open file with zero bytes to `size`; on failure it keeps its old length.
uint8_t GrowOpenFile(uint64_t size);
void ApplyLengthRule();
