// Start-up recovery: edits that a crash or a kill interrupted are finished from their records.
#pragma once
#include <string>

// Finishes every interrupted edit of the open file that a record in the program directory holds,
// removes records whose header was never written (they changed no file) and says on the terminal
// what it did. Records of other files stay for the start that opens them. A record that cannot be
// applied is kept. At `startUp` every record is reported; between edits only what was done to the
// open file, so that a kept record does not repeat its note at every edit. True when the open file
// changed.
bool RecoverInterruptedEdits(bool startUp);

// True when a record kept in the program directory needs the file `name` (a name in programDir, e.g. a backup) to finish its edit.
// A whole record needs the file it names as its source. A record whose header is damaged needs it when the name still
// stands in its header bytes: it may be a restore that only a byte flip stopped. A record that cannot be read at all
// (another running copy holds it) needs none: running copies never share a backup.
bool RecordNeedsFile(const std::string& name);
