// Start-up: backups, and blocks being exported, that runs which ended without leaving left in the
// program directory.
#pragma once

// A partial copy is deleted with a note. A complete backup of the open file becomes the pending
// backup again (the first one, while the file can be written); any other complete backup is named
// and left alone. Side records whose backup is gone are removed, and so is an unfinished export.
// Called once the interrupted edits of the open file are finished, so that a restore that finished
// took its backup along.
void TakeUpLeftoverBackups();
