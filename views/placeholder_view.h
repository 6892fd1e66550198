#pragma once

// A minimal view until the editors exist: the file's first bytes, ESC or close to leave.
void RunPlaceholderView();
