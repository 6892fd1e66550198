// Numbered files on POSIX: positioned 64-bit reads and writes on descriptors.
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/file_faults.h"
#include "platform/numbered_files.h"
#include "platform/pixel_window.h"

char PathSeparator() { return '/'; }
const char* PlatformName() { return "GNU/Linux"; }

int NativeOpen(const std::string& path, FileMode mode, NativeFile& file) {
    int fd = -1;
    switch (mode) {
    case FileMode::ReadWrite: fd = open(path.c_str(), O_RDWR); break;
    case FileMode::ReadOnly: fd = open(path.c_str(), O_RDONLY); break;
    case FileMode::Either:
        fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
        if (fd < 0) fd = open(path.c_str(), O_RDONLY);
        break;
    case FileMode::Create: fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666); break;
    case FileMode::CreateNew: fd = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666); break;
    }
    if (fd < 0) return errno ? errno : EIO;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return EISDIR;
    }
    file = fd;
    return 0;
}

int NativeClose(NativeFile file) { return close(static_cast<int>(file)) == 0 ? 0 : errno; }

int NativeRead(NativeFile file, uint64_t offset, void* buffer, size_t count, size_t& n) {
    for (;;) {
        ssize_t r = pread(static_cast<int>(file), buffer, count, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return errno;
        n = static_cast<size_t>(r);
        return 0;
    }
}

int NativeWrite(NativeFile file, uint64_t offset, const void* buffer, size_t count, size_t& n) {
    for (;;) {
        ssize_t r = pwrite(static_cast<int>(file), buffer, count, static_cast<off_t>(offset));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return r < 0 ? errno : ENOSPC;
        n = static_cast<size_t>(r);
        return 0;
    }
}

int NativeBadNumber() { return EBADF; }
int NativeDiskFull() { return ENOSPC; }

namespace {

int Fd(int number) { return static_cast<int>(OpenFileSlot(number).file); }

}  // namespace

int FileSetLength(int number, uint64_t length) {
    if (!FileIsOpen(number)) return EBADF;
    if (WriteFaultDue()) return ENOSPC;
    return ftruncate(Fd(number), static_cast<off_t>(length)) == 0 ? 0 : errno;
}

int FileSync(int number) {
    if (!FileIsOpen(number)) return EBADF;
    return fsync(Fd(number)) == 0 ? 0 : errno;
}

bool FileIdentityOf(int number, FileIdentity& identity) {
    struct stat st;
    if (!FileIsOpen(number) || fstat(Fd(number), &st) != 0) return false;
    identity.device = static_cast<uint64_t>(st.st_dev);
    identity.node = static_cast<uint64_t>(st.st_ino);
    return true;
}

int FileLock(int number) {
    if (!FileIsOpen(number)) return EBADF;
    return flock(Fd(number), LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// Syncing the directory makes a new or renamed entry durable, which syncing the file alone does
// not promise.
int DirectorySync(const std::string& dir) {
    int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return errno;
    int rc = fsync(fd) == 0 ? 0 : errno;
    close(fd);
    return rc;
}

int FileSyncData(int number) {
    if (!FileIsOpen(number)) return EBADF;
    return fdatasync(Fd(number)) == 0 ? 0 : errno;
}

namespace {

// The kernel cannot copy between these two files (another file system, an old kernel, overlapping
// ranges of one file, a file type it does not splice): the same bytes then go through a buffer.
bool KernelCopyRefused(int error) {
    // A real fault behind one of these codes, such as a destination opened read-only, turns up
    // again in the buffered copy and is reported from there.
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP || error == ENOTSUP ||
           error == EBADF || error == ETXTBSY || error == EPERM;
}

// Small enough to stay in the processor's cache between the read, the watcher and the write.
constexpr size_t kCopyBuffer = 256 * 1024;

// One step: `count` bytes from offset `in` to offset `out`; `kernel` turns off once refused.
int CopyStep(int inFd, uint64_t in, int outFd, uint64_t out, size_t count, bool& kernel, std::vector<char>& buffer,
             CopyWatcher* seen) {
    size_t done = 0;
    while (done < count) {
        if (kernel) {
            loff_t inAt = static_cast<loff_t>(in + done), outAt = static_cast<loff_t>(out + done);
            ssize_t n = copy_file_range(inFd, &inAt, outFd, &outAt, count - done, 0);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && KernelCopyRefused(errno)) {
                kernel = false;
                continue;
            }
            if (n < 0) return errno;
            // Some files report no bytes to the kernel copy although a read would give them.
            if (n == 0) {
                kernel = false;
                continue;
            }
            done += static_cast<size_t>(n);
            continue;
        }
        if (buffer.empty()) buffer.resize(kCopyBuffer);
        ssize_t got = pread(inFd, buffer.data(), std::min(count - done, kCopyBuffer), static_cast<off_t>(in + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return ENODATA;  // the source ended early: never copied as zeros
        if (seen) seen->Seen(reinterpret_cast<const uint8_t*>(buffer.data()), static_cast<size_t>(got));
        for (ssize_t put = 0; put < got;) {
            ssize_t n = pwrite(outFd, buffer.data() + put, static_cast<size_t>(got - put),
                               static_cast<off_t>(out + done + static_cast<size_t>(put)));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n < 0 ? errno : ENOSPC;
            put += n;
        }
        done += static_cast<size_t>(got);
    }
    return 0;
}

}  // namespace

int FileCopy(int source, uint64_t from, int dest, uint64_t to, uint64_t count, bool syncNext, CopyWatcher* seen) {
    if (!FileIsOpen(source) || !FileIsOpen(dest)) return EBADF;
    FileSlot& s = OpenFileSlot(source);
    FileSlot& d = OpenFileSlot(dest);  // may be the same slot as the source
    const uint64_t in = from != 0 ? from - 1 : s.position, out = to != 0 ? to - 1 : d.position;
    bool kernel = seen == nullptr;
    std::vector<char> buffer;
    uint64_t done = 0;
    int rc = 0;
    while (done < count && rc == 0) {
        size_t step = static_cast<size_t>(std::min<uint64_t>(count - done, kFileCopyStep));
        if (WriteFaultDue()) rc = ENOSPC;
        else rc = CopyStep(static_cast<int>(s.file), in + done, static_cast<int>(d.file), out + done, step, kernel, buffer, seen);
        if (rc != 0) break;
        // The disk writes this step while the next one is copied, so the sync after the copy has little
        // left to wait for. Only a hint: the sync reports any failure to write.
        if (syncNext)
            sync_file_range(static_cast<int>(d.file), static_cast<off_t>(out + done), static_cast<off_t>(step), SYNC_FILE_RANGE_WRITE);
        done += step;
    }
    s.position = in + done;
    d.position = out + done;
    return rc;
}

uint64_t FileLength(int number) {
    struct stat st;
    if (!FileIsOpen(number) || fstat(Fd(number), &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool FileExists(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a dangling link counts as missing.
    return stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

int FileDelete(const std::string& path) { return unlink(path.c_str()) == 0 ? 0 : errno; }

int FileRename(const std::string& from, const std::string& to) {
    // An existing target is replaced in one step, but a move to another file system fails with
    // EXDEV.
    return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int FileRenameNew(const std::string& from, const std::string& to) {
#ifdef SYS_renameat2
    if (syscall(SYS_renameat2, AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 1u /* RENAME_NOREPLACE */) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
#endif
    // A file system without the call: a second link, which fails where the name is taken, then the old name goes.
    if (link(from.c_str(), to.c_str()) != 0) return errno;
    return unlink(from.c_str()) == 0 ? 0 : errno;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    // False when either path cannot be reached, so two missing files are never the same.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

uint64_t FileLengthOf(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

std::vector<std::string> FileList(const std::string& dir, const std::string& pattern) {
    std::vector<std::string> names;
    DIR* d = opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return names;
    while (dirent* e = readdir(d)) {
        if (fnmatch(pattern.c_str(), e->d_name, 0) != 0) continue;
        // `dir` is joined as it stands, so it must be empty or end with a separator. FileExists
        // drops directories, "." and ".." among them; the names keep readdir's order, which is not
        // sorted.
        if (FileExists(dir + e->d_name)) names.push_back(e->d_name);
    }
    closedir(d);
    return names;
}
