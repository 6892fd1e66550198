// Start-up recovery: edits that a crash or a kill interrupted are finished from their records.
#pragma once
#include <string>

// Finishes every interrupted edit of the open file that a record in the program directory holds,
// where the file's own bytes prove a state the edit can have left; removes records that prove the
// file was never touched or the edit had ended, and says on the terminal what it did. Records of
// other files stay for the start that opens them. A record of the open file that cannot be applied
// is kept and stops all writing to the file (editRecordFiles.held) until a later call finishes it.
// At `startUp` every record is reported; between edits only what concerns the open file, once.
// True when the open file changed.
bool RecoverInterruptedEdits(bool startUp);

// True when another running copy holds a record of the open file locked: it is changing the file
// now, so this run starts no length-changing edit of it; the terminal says so.
bool AnotherCopyEditsTheFile();

// True while a kept record of the open file stops writing to it.
bool WritingHeldByRecord();
// The message box that names that record; shown once when writing stops, and at each try to switch it on.
void ShowHeldRecordNotice();

// True when a record kept in the program directory needs the file `name` (a name in programDir, e.g. a backup) to finish its edit.
// A whole record needs the file it names as its source. A record whose header is damaged needs it when the name still
// stands in its header bytes: it may be a restore that only a byte flip stopped. A record that cannot be read at all
// (another running copy holds it) needs none: running copies never share a backup.
bool RecordNeedsFile(const std::string& name);
