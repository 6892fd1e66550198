// Test seam: make the file layer fail as a full disk would.
#pragma once

// After `writes` more successful FileWrite/FileSetLength calls or FileCopy steps, the next
// `failures` ones fail with an error number (-1: every later one, until the fault is cleared
// with writes -1).
void InjectWriteFailure(int writes, int failures = -1);

// For the file layers: true when the write about to be made is to fail.
bool WriteFaultDue();
