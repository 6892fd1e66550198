// The table of numbered files that both file layers share; each supplies only its system calls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/pixel_window.h"

// A descriptor on POSIX, a HANDLE on Windows; kNoNativeFile where the slot is free.
using NativeFile = intptr_t;
constexpr NativeFile kNoNativeFile = -1;

struct FileSlot {
    NativeFile file = kNoNativeFile;
    uint64_t position = 0;  // 0-based offset of the next byte
};

// The slot of an open number; the caller has checked it with FileIsOpen.
FileSlot& OpenFileSlot(int number);

// The system calls, in posix_files.cpp or win32_files.cpp. Each returns 0 or the system's error number.
int NativeOpen(const std::string& path, FileMode mode, NativeFile& file);
int NativeClose(NativeFile file);
// One read of at most `count` bytes at `offset`; `n` 0 with no error is the end of the file.
int NativeRead(NativeFile file, uint64_t offset, void* buffer, size_t count, size_t& n);
// One write of at most `count` bytes at `offset`; an error where nothing could be written.
int NativeWrite(NativeFile file, uint64_t offset, const void* buffer, size_t count, size_t& n);
int NativeBadNumber();  // the error of a number that is not open
int NativeDiskFull();   // the error of a write that the fault seam refuses
