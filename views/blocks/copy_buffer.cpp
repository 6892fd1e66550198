// The copy buffer of this run and the exchange file that another running copy can import.
#include <algorithm>
#include <cmath>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "views/blocks/block_operations.h"

namespace {

// Two runs may draw the same copyBufferId; a buffer file this run did not create is not its own.
std::string ownedCopyBuffer;
constexpr int kBufferNameTries = 64;

std::string CopyBufferPath() { return programDir + CopyBufferName(); }

// The block's data into a new file: `openTarget` opens it as the number it is given. A `durable`
// file is synced before it is closed.
template <typename Open>
uint8_t WriteBlockTo(Open openTarget, bool durable = false) {
    if (editState.blockStart == 0) return kBlockNone;
    int number = FreeFileNumber();
    if (number == 0 || openTarget(number) != 0) return kBlockCopyFailed;
    uint8_t rc = CopyBlockBytes(number, durable);
    if (durable && rc == 0 && FileSyncData(number) != 0) rc = kBlockCopyFailed;
    if (FileClose(number) != 0 && rc == 0) rc = kBlockCopyFailed;
    return rc == 0 ? kBlockDone : kBlockCopyFailed;
}

}  // namespace

std::string ExchangeFileName() { return "shared.tmp"; }

bool CopyBufferOwned() { return !ownedCopyBuffer.empty() && ownedCopyBuffer == CopyBufferPath(); }

bool CopyBufferAvailable() { return CopyBufferOwned() && FileExists(CopyBufferPath()); }

int OpenCopyBufferForReading() {
    int number = FreeFileNumber();
    return number != 0 && FileOpen(number, CopyBufferPath(), FileMode::ReadOnly) == 0 ? number : 0;
}

int OpenCopyBufferForWriting(int number) {
    if (CopyBufferAvailable()) return FileOpen(number, CopyBufferPath(), FileMode::Create);
    int error = 0;
    for (int attempt = 0; attempt < kBufferNameTries; attempt++) {
        std::string path = CopyBufferPath();
        error = FileOpen(number, path, FileMode::CreateNew);
        if (error == 0) {
            ownedCopyBuffer = path;
            return 0;
        }
        if (!FileExists(path)) return error;
        // The name belongs to another run in this directory: this run takes another number.
        copyBufferId = static_cast<uint16_t>(std::floor(65536.0 * RandomUnit()));
    }
    return error;
}

uint8_t CopyBlockBytes(int dest, bool syncNext) {
    const uint64_t start = editState.blockStart;
    const uint64_t end = editState.blockEnd;
    if (end < start) return 0;
    const uint64_t length = FileLength(inputFile);
    if (start <= length) {
        uint8_t rc = CopyFileRange(inputFile, start, std::min(end, length), dest, 1, syncNext);
        if (rc != 0) return rc;
    }
    // Past the end of the file the block reads as zero bytes, as in the views.
    if (end > length) return FileSetLength(dest, end - start + 1) == 0 ? 0 : kBlockCopyFailed;
    return 0;
}

uint8_t CopyBlock() { return WriteBlockTo(OpenCopyBufferForWriting); }

uint8_t CutBlock() {
    uint8_t rc = CopyBlock();
    return rc != kBlockDone ? rc : RemoveBlock();
}

uint8_t ExportBlock() {
    if (editState.blockStart == 0) return kBlockNone;
    // Written aside and renamed over the old file, so an Import elsewhere sees the old block or the new one.
    std::string temp;
    uint8_t rc = WriteBlockTo(
        [&temp](int number) {
            temp = CreateFreeTempFile(number, kExportTempPrefix);
            if (temp.empty()) return 1;
            // Locked while it is written: a start of another copy removes only unlocked ones.
            if (FileLock(number) == 0) return 0;
            FileClose(number);
            temp.clear();  // that start holds it and deletes it
            return 1;
        },
        true);
    if (rc == kBlockDone && FileRename(programDir + temp, programDir + ExchangeFileName()) != 0) rc = kBlockCopyFailed;
    if (rc != kBlockDone && !temp.empty()) FileDelete(programDir + temp);
    DirectorySync(programDir);  // the rename, or the deleted temporary file, holds after a crash
    return rc;
}

uint8_t ImportBlock() {
    std::string exchange = programDir + ExchangeFileName();
    if (!FileExists(exchange)) return kBlockNothingToImport;
    int source = FreeFileNumber();
    if (source == 0 || FileOpen(source, exchange, FileMode::ReadOnly) != 0) return kBlockCopyFailed;
    int buffer = FreeFileNumber();
    uint8_t rc = kBlockCopyFailed;
    if (buffer != 0 && OpenCopyBufferForWriting(buffer) == 0) {
        rc = CopyFileRange(static_cast<int16_t>(source), 1, FileLength(source), static_cast<int16_t>(buffer), 1);
        if (FileClose(buffer) != 0) rc = kBlockCopyFailed;
    }
    FileClose(source);
    return rc == 0 ? kBlockDone : kBlockCopyFailed;
}
