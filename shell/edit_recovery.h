// Start-up recovery: edits that a crash or a kill interrupted are finished from their records.
#pragma once

// Finishes every interrupted edit of the open file that a record in the program directory holds,
// removes records whose header was never written (they changed no file) and says on the terminal
// what it did. Records of other files stay for the start that opens them; `reportOthers` names
// them. A record that cannot be applied is kept and reported. True when the open file changed.
bool RecoverInterruptedEdits(bool reportOthers);
