// Numbered files on Windows through the 64-bit Win32 file calls.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/file_faults.h"
#include "platform/numbered_files.h"
#include "platform/pixel_window.h"

namespace {

// File names may be given with "/"; Windows wants "\".
std::string NativePath(const std::string& path) {
    std::string p = path;
    for (char& c : p)
        if (c == '/') c = '\\';
    return p;
}

// Zero means success to the callers here, so a failed call that left no error code still yields a
// nonzero result.
int LastError() {
    DWORD e = GetLastError();
    return e ? static_cast<int>(e) : ERROR_GEN_FAILURE;
}

// Full sharing lets the same file be opened again, renamed or deleted while this handle is open.
// Failure gives INVALID_HANDLE_VALUE, not null.
HANDLE OpenHandle(const std::string& path, DWORD access, DWORD disposition) {
    return CreateFileA(NativePath(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The handles are opened without FILE_FLAG_OVERLAPPED, so calls given this structure still block;
// it only carries the offset, split into two halves. Offset 0x100000005 becomes Offset 5 and
// OffsetHigh 1.
OVERLAPPED At(uint64_t offset) {
    OVERLAPPED o{};
    o.Offset = static_cast<DWORD>(offset);
    o.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return o;
}

}  // namespace

char PathSeparator() { return '\\'; }
const char* PlatformName() { return "Windows"; }

int NativeOpen(const std::string& path, FileMode mode, NativeFile& file) {
    const DWORD rw = GENERIC_READ | GENERIC_WRITE;
    HANDLE h = INVALID_HANDLE_VALUE;
    switch (mode) {
    case FileMode::ReadWrite: h = OpenHandle(path, rw, OPEN_EXISTING); break;
    case FileMode::ReadOnly: h = OpenHandle(path, GENERIC_READ, OPEN_EXISTING); break;
    case FileMode::Either:
        // OPEN_ALWAYS creates a missing file. Where read and write access is refused, the file is
        // tried again for reading only, and the error reported is then that of the second try.
        h = OpenHandle(path, rw, OPEN_ALWAYS);
        if (h == INVALID_HANDLE_VALUE) h = OpenHandle(path, GENERIC_READ, OPEN_EXISTING);
        break;
    // CREATE_ALWAYS empties a file that exists, while CREATE_NEW below fails on one.
    case FileMode::Create: h = OpenHandle(path, rw, CREATE_ALWAYS); break;
    case FileMode::CreateNew: h = OpenHandle(path, rw, CREATE_NEW); break;
    }
    if (h == INVALID_HANDLE_VALUE) return LastError();
    file = reinterpret_cast<NativeFile>(h);
    return 0;
}

int NativeClose(NativeFile file) { return CloseHandle(reinterpret_cast<HANDLE>(file)) ? 0 : LastError(); }

int NativeRead(NativeFile file, uint64_t offset, void* buffer, size_t count, size_t& n) {
    // One call moves at most 0x40000000 bytes, as a larger count might not fit a DWORD:
    // 0x100000000 would be cut to 0. The caller must look at n and go on from there.
    DWORD want = static_cast<DWORD>(count > 0x40000000 ? 0x40000000 : count), got = 0;
    OVERLAPPED o = At(offset);
    n = 0;
    // Reading at or past the end is no error: it returns 0 with n left at 0.
    if (!ReadFile(reinterpret_cast<HANDLE>(file), buffer, want, &got, &o))
        return GetLastError() != ERROR_HANDLE_EOF ? LastError() : 0;
    n = got;
    return 0;
}

int NativeWrite(NativeFile file, uint64_t offset, const void* buffer, size_t count, size_t& n) {
    DWORD want = static_cast<DWORD>(count > 0x40000000 ? 0x40000000 : count), put = 0;
    OVERLAPPED o = At(offset);
    // A write that moves nothing counts as a failure, since a caller looping until all is written
    // would otherwise never end. On failure n is left as it was.
    if (!WriteFile(reinterpret_cast<HANDLE>(file), buffer, want, &put, &o) || put == 0) return LastError();
    n = put;
    return 0;
}

int NativeBadNumber() { return ERROR_INVALID_HANDLE; }
int NativeDiskFull() { return ERROR_DISK_FULL; }

namespace {

// Callers check FileIsOpen first; this does not.
HANDLE Handle(int number) { return reinterpret_cast<HANDLE>(OpenFileSlot(number).file); }

}  // namespace

int FileSetLength(int number, uint64_t length) {
    if (!FileIsOpen(number)) return ERROR_INVALID_HANDLE;
    // Checked before the file is touched, so a refused change leaves the length as it was.
    if (WriteFaultDue()) return ERROR_DISK_FULL;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    // SetEndOfFile cuts or extends at the handle's own pointer, so that must be moved first. Reads
    // and writes here pass their own offsets and don't depend on it.
    if (!SetFilePointerEx(Handle(number), at, nullptr, FILE_BEGIN)) return LastError();
    return SetEndOfFile(Handle(number)) ? 0 : LastError();
}

int FileSync(int number) {
    if (!FileIsOpen(number)) return ERROR_INVALID_HANDLE;
    return FlushFileBuffers(Handle(number)) ? 0 : LastError();
}

bool FileIdentityOf(int number, FileIdentity& identity) {
    BY_HANDLE_FILE_INFORMATION info;
    if (!FileIsOpen(number) || !GetFileInformationByHandle(Handle(number), &info)) return false;
    identity.device = info.dwVolumeSerialNumber;
    // The cast must come before the shift, which would otherwise overflow 32 bits. High 2 and low
    // 7 give 0x200000007.
    identity.node = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

// One byte far past any content, so that the lock never stops another handle from reading.
int FileLock(int number) {
    if (!FileIsOpen(number)) return ERROR_INVALID_HANDLE;
    OVERLAPPED o = At(0xFFFFFFFF00000000ull);
    // A lock already held elsewhere gives an error at once instead of a wait.
    return LockFileEx(Handle(number), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &o)
               ? 0
               : LastError();
}

// The file system keeps directory changes without being asked.
int DirectorySync(const std::string&) { return 0; }

int FileSyncData(int number) { return FileSync(number); }  // Windows has no data-only flush

int FileCopy(int source, uint64_t from, int dest, uint64_t to, uint64_t count, bool /*syncNext*/, CopyWatcher* seen) {
    if (!FileIsOpen(source) || !FileIsOpen(dest)) return ERROR_INVALID_HANDLE;
    FileSlot& s = OpenFileSlot(source);
    FileSlot& d = OpenFileSlot(dest);  // may be the same slot as the source
    // Positions given are counted from 1, and 0 means the slot's current position, itself counted
    // from 0: from = 1 reads at offset 0.
    const uint64_t in = from != 0 ? from - 1 : s.position, out = to != 0 ? to - 1 : d.position;
    std::vector<char> buffer(static_cast<size_t>(std::min<uint64_t>(count, kFileCopyStep)));
    uint64_t done = 0;
    int rc = 0;
    while (done < count && rc == 0) {
        DWORD step = static_cast<DWORD>(std::min<uint64_t>(count - done, kFileCopyStep)), got = 0;
        if (WriteFaultDue()) {
            rc = ERROR_DISK_FULL;
            break;
        }
        // ReadFile may return less than asked, so the step is filled completely before any of it
        // is written.
        for (DWORD n = 0; got < step; got += n) {
            OVERLAPPED o = At(in + done + got);
            if (!ReadFile(reinterpret_cast<HANDLE>(s.file), buffer.data() + got, step - got, &n, &o)) {
                rc = LastError();
                break;
            }
            if (n == 0) {
                rc = ERROR_HANDLE_EOF;  // the source ended early: never copied as zeros
                break;
            }
        }
        // The watcher gets whole steps only, in order and before they are written; a step whose
        // write then fails has already been seen.
        if (rc == 0 && seen) seen->Seen(reinterpret_cast<const uint8_t*>(buffer.data()), step);
        for (DWORD put = 0, n = 0; rc == 0 && put < step; put += n) {
            OVERLAPPED o = At(out + done + put);
            if (!WriteFile(reinterpret_cast<HANDLE>(d.file), buffer.data() + put, step - put, &n, &o) || n == 0) rc = LastError();
        }
        // Only a fully written step counts, so after a failure the positions below stand at the
        // end of the last complete step, even if part of the next reached the destination.
        if (rc == 0) done += step;
    }
    // If both numbers share one slot, the second assignment wins and the position ends after the
    // written data.
    s.position = in + done;
    d.position = out + done;
    return rc;
}

// A number that isn't open gives 0, just like an empty file.
uint64_t FileLength(int number) {
    LARGE_INTEGER size;
    if (!FileIsOpen(number) || !GetFileSizeEx(Handle(number), &size)) return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

bool FileExists(const std::string& path) {
    DWORD a = GetFileAttributesA(NativePath(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

int FileDelete(const std::string& path) { return DeleteFileA(NativePath(path).c_str()) ? 0 : LastError(); }

int FileRename(const std::string& from, const std::string& to) {
    // MOVEFILE_COPY_ALLOWED is not given, so a move to another volume fails rather than turning
    // into a copy.
    return MoveFileExA(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
               ? 0
               : LastError();
}

// Without MOVEFILE_REPLACE_EXISTING the move fails where `to` exists.
int FileRenameNew(const std::string& from, const std::string& to) {
    return MoveFileExA(NativePath(from).c_str(), NativePath(to).c_str(), MOVEFILE_WRITE_THROUGH) ? 0 : LastError();
}

bool SameFile(const std::string& a, const std::string& b) {
    BY_HANDLE_FILE_INFORMATION info[2];
    const std::string* names[2] = {&a, &b};
    for (int i = 0; i < 2; i++) {
        // Access 0 is enough to query the identity and asks for no right to read the content. A
        // file that can't be opened makes the answer false, even when both names are equal.
        HANDLE h = OpenHandle(*names[i], 0, OPEN_EXISTING);
        if (h == INVALID_HANDLE_VALUE) return false;
        bool ok = GetFileInformationByHandle(h, &info[i]);
        CloseHandle(h);
        if (!ok) return false;
    }
    return info[0].dwVolumeSerialNumber == info[1].dwVolumeSerialNumber &&
           info[0].nFileIndexHigh == info[1].nFileIndexHigh && info[0].nFileIndexLow == info[1].nFileIndexLow;
}

// A missing file gives 0 too, so the result alone doesn't show that the file exists.
uint64_t FileLengthOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(NativePath(path).c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

std::vector<std::string> FileList(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The two parts are simply joined, so dir must end with its separator: "data/" and "*.txt"
    // search "data\*.txt". The names returned come without dir, in the order the file system gives
    // them.
    HANDLE h = FindFirstFileA(NativePath(dir + pattern).c_str(), &found);
    if (h == INVALID_HANDLE_VALUE) return names;
    // FindFirstFileA has already filled in the first entry, so it is handled before the next is
    // asked for.
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(found.cFileName);
    } while (FindNextFileA(h, &found));
    FindClose(h);
    return names;
}
