// The full-screen editor of the console script, over the work area.
#pragma once

// Edits the script from the line it was left on; called with a script of at least one line.
void EditScript();
