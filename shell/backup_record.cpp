#include "shell/backup_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "shell/edit_state.h"
#include "shell/little_endian.h"
#include "shell/recovery/edit_record.h"
#include "shell/recovery/edit_recovery.h"

BackupHold backupHold;

namespace {

constexpr uint32_t kLastBackupNumber = 0x100000;
constexpr int kRefusalsBeforeGivingUp = 32;
constexpr char kMagic[8] = {'K', 'A', 'V', 'E', 'L', 'B', 'A', 'K'};
constexpr uint32_t kVersion = 1;
// Offsets of the side record's fields.
constexpr size_t kAtVersion = 8, kAtDevice = 12, kAtNode = 20, kAtLength = 28, kAtPathLength = 36, kAtPath = 40,
                 kAtCrc = kBackupSideRecordBytes - 4;

std::string Named(char prefix, uint32_t n) {
    char name[16];
    std::snprintf(name, sizeof name, "%c%X.tmp", prefix, n);
    return name;
}

// The hexadecimal number of "<prefix><N>.tmp", or false.
bool NumberOf(const std::string& name, char prefix, std::string& digits) {
    if (name.size() < 6 || name[0] != prefix || name.compare(name.size() - 4, 4, ".tmp") != 0) return false;
    digits = name.substr(1, name.size() - 5);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string Renamed(const std::string& name, char from, char to) {
    std::string digits;
    return NumberOf(name, from, digits) ? std::string(1, to) + digits + ".tmp" : "";
}

}  // namespace

std::string PartialBackupName(const std::string& backupName) { return Renamed(backupName, 'x', 'p'); }
std::string BackupSideRecordName(const std::string& backupName) { return Renamed(backupName, 'x', 'y'); }
std::string BackupNameOf(const std::string& companionName) {
    std::string name = Renamed(companionName, 'p', 'x');
    return name.empty() ? Renamed(companionName, 'y', 'x') : name;
}

std::string ClaimBackupName(int number) {
    int refusals = 0;
    for (uint32_t n = 0; n <= kLastBackupNumber; n++) {
        const std::string partial = programDir + Named('p', n);
        if (FileExists(programDir + Named('x', n)) || FileExists(programDir + Named('y', n)) || FileExists(partial))
            continue;
        if (FileOpen(number, partial, FileMode::CreateNew) == 0) {
            // Locked at once: a start of another copy takes an unlocked one for a killed run's.
            if (FileLock(number) == 0) return Named('x', n);
            FileClose(number);
            FileDelete(partial);
            return "";
        }
        if (FileExists(partial)) continue;  // another copy of the program took it first
        if (++refusals >= kRefusalsBeforeGivingUp) return "";
    }
    return "";
}

void EncodeBackupSideRecord(const BackupSideRecord& record, uint8_t* out) {
    std::memset(out, 0, kBackupSideRecordBytes);
    std::memcpy(out, kMagic, sizeof kMagic);
    PutLE(out + kAtVersion, kVersion, 4);
    PutLE(out + kAtDevice, record.target.device, 8);
    PutLE(out + kAtNode, record.target.node, 8);
    PutLE(out + kAtLength, record.length, 8);
    const size_t pathLength = std::min(record.targetPath.size(), kBackupPathBytes);
    PutLE(out + kAtPathLength, pathLength, 4);
    std::memcpy(out + kAtPath, record.targetPath.data(), pathLength);
    PutLE(out + kAtCrc, Crc32(0, out, kAtCrc), 4);
}

bool DecodeBackupSideRecord(const uint8_t* in, size_t size, BackupSideRecord& record) {
    if (size != kBackupSideRecordBytes || std::memcmp(in, kMagic, sizeof kMagic) != 0) return false;
    if (GetLE(in + kAtVersion, 4) != kVersion || GetLE(in + kAtCrc, 4) != Crc32(0, in, kAtCrc)) return false;
    const uint64_t pathLength = GetLE(in + kAtPathLength, 4);
    if (pathLength > kBackupPathBytes) return false;
    // What the writer leaves zero is zero: a record reads one way only.
    for (size_t i = kAtPath + pathLength; i < kAtCrc; i++)
        if (in[i] != 0) return false;
    record.target.device = GetLE(in + kAtDevice, 8);
    record.target.node = GetLE(in + kAtNode, 8);
    record.length = GetLE(in + kAtLength, 8);
    record.targetPath.assign(reinterpret_cast<const char*>(in + kAtPath), pathLength);
    return true;
}

int WriteBackupSideRecord(int number, const BackupSideRecord& record) {
    uint8_t bytes[kBackupSideRecordBytes];
    EncodeBackupSideRecord(record, bytes);
    int rc = FileWrite(number, 1, bytes, sizeof bytes);
    if (rc == 0) rc = FileSyncData(number);
    return rc;
}

bool ReadBackupSideRecord(int number, BackupSideRecord& record) {
    uint8_t bytes[kBackupSideRecordBytes];
    size_t got = 0;
    return FileLength(number) == kBackupSideRecordBytes && FileRead(number, 1, bytes, sizeof bytes, &got) == 0 &&
           got == sizeof bytes && DecodeBackupSideRecord(bytes, sizeof bytes, record);
}

void HoldBackupSideRecord(int number, const std::string& name) {
    ReleaseBackupHold(false);
    backupHold = {number, name};
}

void ReleaseBackupHold(bool remove) {
    if (backupHold.number != 0 && FileIsOpen(backupHold.number)) FileClose(backupHold.number);
    if (remove && !backupHold.name.empty()) {
        FileDelete(programDir + backupHold.name);
        DirectorySync(programDir);
    }
    backupHold = BackupHold{};
}

bool BackupNeeded() { return editState.backupPending && RecordNeedsFile(editState.backupName.Get()); }

std::vector<std::string> BackupNeededLines(size_t width) {
    const std::string name = editState.backupName.Get();
    if (width >= 60)
        return {"The file is not whole: restoring it stopped part way.",
                "Its bytes are in " + name + "; Restore tries it again."};
    return {"The file is not whole: restoring it stopped.", "Its bytes are kept in " + name,
            "for the next start to finish the restore."};
}
