// Start-up recovery: edits that a crash or a kill interrupted are finished from their records.
#pragma once

// Finishes every interrupted edit of the open file that a record in the program directory holds,
// removes records whose header was never written (they changed no file) and says on the terminal
// what it did. Records of other files stay for the start that opens them. A record that cannot be
// applied is kept. At `startUp` every record is reported; between edits only what was done to the
// open file, so that a kept record does not repeat its note at every edit. True when the open file
// changed.
bool RecoverInterruptedEdits(bool startUp);
