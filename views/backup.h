// The whole-file backup: one byte-for-byte copy of the open file in the program directory.
#pragma once
#include <cstdint>

constexpr uint8_t kBackupDone = 0;
constexpr uint8_t kBackupFailed = 2;

// Copies the open file to a newly claimed temporary file; only a complete copy becomes the pending backup.
uint8_t MakeBackup();
// Writes the backup over the open file through its handle and sets the file's length; the backup is
// deleted only when that has held. On failure the backup stays pending and editState is unchanged.
uint8_t RestoreBackup();
void DeleteBackup();
void AbandonBackup();  // no longer pending; the file stays in the program directory
// "Restore", "Delete", "Abandon" or "Cancel" for the pending backup.
void RunBackupDialog();
