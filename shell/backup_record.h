// A backup and the files that go with it in the program directory. The backup "x<N>.tmp" is a
// plain byte copy of the open file; it is written as "p<N>.tmp" and renamed once it is complete
// and synced, and its side record "y<N>.tmp", written before the rename, says which file it is a
// copy of and how long it is. A later start knows a backup only by that side record.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_window.h"

struct BackupSideRecord {
    FileIdentity target;
    uint64_t length = 0;     // of the backup
    std::string targetPath;  // for messages and to tell a reused file identity; cut to kBackupPathBytes
};

constexpr size_t kBackupSideRecordBytes = 512;
constexpr size_t kBackupPathBytes = 400;

// "x5.tmp" -> "p5.tmp" / "y5.tmp"; "" for a name that is not a backup's.
std::string PartialBackupName(const std::string& backupName);
std::string BackupSideRecordName(const std::string& backupName);
// The backup's name for a partial copy's or a side record's name, "" when it is neither.
std::string BackupNameOf(const std::string& companionName);

// Claims the next number that neither a backup nor one of its companions has, by creating its
// partial copy exclusively as file `number` and locking it; the backup's name, or "" when none
// could be had.
// Only the holder of "p<N>.tmp" ever renames it to "x<N>.tmp", so that name is this run's too.
std::string ClaimBackupName(int number);

// Field by field, little-endian, with a checksum; false for anything that is not a whole side record.
void EncodeBackupSideRecord(const BackupSideRecord& record, uint8_t* out);
bool DecodeBackupSideRecord(const uint8_t* in, size_t size, BackupSideRecord& record);
// Writes and syncs the side record into the open file `number`; 0 when it is on disk.
int WriteBackupSideRecord(int number, const BackupSideRecord& record);
bool ReadBackupSideRecord(int number, BackupSideRecord& record);

// The pending backup's side record, held open and locked by this run so that another running copy
// leaves the backup alone.
struct BackupHold {
    int number = 0;
    std::string name;  // of the side record
};
extern BackupHold backupHold;
// Takes `number` (open and locked) as the hold, releasing any earlier one.
void HoldBackupSideRecord(int number, const std::string& name);
// Closes the hold; with `remove` its side record is deleted too, so that no later start takes
// the backup up again.
void ReleaseBackupHold(bool remove);

// A kept record of an interrupted restore needs the pending backup's bytes: it must not be deleted.
bool BackupNeeded();
// What the exit question and the backup dialog say while BackupNeeded, in lines of at most
// `width` characters: that the file is not whole and where its bytes are.
std::vector<std::string> BackupNeededLines(size_t width);
