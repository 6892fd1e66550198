// The whole-file backup: one byte-for-byte copy of the open file in the program directory.
#pragma once
#include <cstdint>

constexpr uint8_t kBackupDone = 0;
constexpr uint8_t kBackupFailed = 2;
constexpr uint8_t kBackupNeeded = 3;  // a kept edit record needs the backup to make the file whole

// Copies the open file to a newly claimed temporary file; only a complete copy becomes the pending backup.
uint8_t MakeBackup();
// Writes the backup over the open file through its handle and sets the file's length; the backup is
// deleted only when that has held. On failure the backup stays pending and editState is unchanged.
uint8_t RestoreBackup();
uint8_t DeleteBackup();  // kBackupNeeded: the backup stays pending
void AbandonBackup();    // no longer pending; the file stays in the program directory
// The exit's part: the pending backup is deleted unless a kept edit record needs it.
void ReleaseBackupAtExit();
// "Restore", "Delete", "Abandon" or "Cancel" for the pending backup; true when the file was restored,
// so that the view follows its length.
bool RunBackupDialog();
