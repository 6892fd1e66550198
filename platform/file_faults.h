// Test seam: make the file layer fail as a full disk would.
#pragma once

// After `writes` more successful FileWrite/FileSetLength calls or FileCopy steps, every later one
// fails with an error number until the fault is cleared with -1.
void InjectWriteFailure(int writes);
