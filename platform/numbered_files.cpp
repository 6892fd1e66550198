/*
 * Keeps a table from file numbers to native handles and byte positions, and turns calls on numbers
 * into positioned native reads and writes. FileOpen fills a slot, FileRead and FileWrite work
 * through it and move its position, and FileClose frees it. These calls check the number first,
 * but OpenFileSlot hands out the slot unchecked. The table has no lock of its own.
 */
#include "platform/numbered_files.h"

#include <cstring>

#include "platform/file_faults.h"

namespace {

// Indexed directly by file number, so slot 0 stays unused.
FileSlot files[256];

bool ValidNumber(int number) { return number >= 1 && number <= 255; }

// Reads until `count` bytes, the end of the file or an error; the rest of the buffer is zeroed,
// so past the end of the file the caller sees zero bytes, never stale contents.
int ReadFrom(NativeFile file, uint64_t offset, void* buffer, size_t count, size_t& done) {
    done = 0;
    int rc = 0;
    while (done < count) {
        size_t n = 0;
        rc = NativeRead(file, offset + done, static_cast<char*>(buffer) + done, count - done, n);
        // A short read is not the end of the file; only zero bytes or an error stops the loop.
        // After an error, done still counts the bytes that arrived before it.
        if (rc != 0 || n == 0) break;
        done += n;
    }
    std::memset(static_cast<char*>(buffer) + done, 0, count - done);
    return rc;
}

}  // namespace

FileSlot& OpenFileSlot(int number) { return files[number]; }

int FreeFileNumber() {
    // Number 1 and kShortOpenFile are never handed out here, though FileOpen accepts both.
    for (int n = 2; n <= 255; n++)
        if (n != kShortOpenFile && files[n].file == kNoNativeFile) return n;
    return 0;
}

int FileOpen(int number, const std::string& path, FileMode mode) {
    if (!ValidNumber(number)) return NativeBadNumber();
    // The old file is closed before the new one is tried, so a failed open leaves the number
    // closed.
    if (files[number].file != kNoNativeFile) FileClose(number);
    NativeFile file = kNoNativeFile;
    if (int rc = NativeOpen(path, mode, file); rc != 0) return rc;
    files[number].file = file;
    files[number].position = 0;
    return 0;
}

int FileClose(int number) {
    if (!FileIsOpen(number)) return NativeBadNumber();
    int rc = NativeClose(files[number].file);
    // The slot is freed even when the close reports an error.
    files[number].file = kNoNativeFile;
    return rc;
}

bool FileIsOpen(int number) { return ValidNumber(number) && files[number].file != kNoNativeFile; }

int FileRead(int number, uint64_t pos, void* buffer, size_t count, size_t* got) {
    size_t done = 0;
    int rc = 0;
    if (!FileIsOpen(number)) {
        rc = NativeBadNumber();
        std::memset(buffer, 0, count);
    } else {
        FileSlot& f = files[number];
        // Position 1 is offset 0; position 0 carries on from where the last call stopped.
        if (pos != 0) f.position = pos - 1;
        rc = ReadFrom(f.file, f.position, buffer, count, done);
        // Only bytes really read count: asking for 10 with 4 left moves the position by 4.
        f.position += done;
    }
    if (got) *got = done;
    return rc;
}

int FileReadAt(int number, uint64_t pos, void* buffer, size_t count, size_t* got) {
    size_t done = 0;
    int rc = 0;
    if (!FileIsOpen(number) || pos == 0) {
        rc = NativeBadNumber();
        std::memset(buffer, 0, count);
    } else {
        // Works on a local offset and writes nothing to the slot.
        rc = ReadFrom(files[number].file, pos - 1, buffer, count, done);
    }
    if (got) *got = done;
    return rc;
}

int FileWrite(int number, uint64_t pos, const void* buffer, size_t count) {
    if (!FileIsOpen(number)) return NativeBadNumber();
    FileSlot& f = files[number];
    if (pos != 0) f.position = pos - 1;
    // Asked once per call, however many native writes follow, and after the position has been set.
    if (WriteFaultDue()) return NativeDiskFull();
    size_t done = 0;
    while (done < count) {
        size_t n = 0;
        if (int rc = NativeWrite(f.file, f.position + done, static_cast<const char*>(buffer) + done, count - done, n);
            rc != 0) {
            // Bytes written before the failure still move the position.
            f.position += done;
            return rc;
        }
        done += n;
    }
    f.position += done;
    return 0;
}

// The result 0 means not open, since an open file at its start gives 1.
uint64_t FilePosition(int number) { return FileIsOpen(number) ? files[number].position + 1 : 0; }
