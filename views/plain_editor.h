// The plain editor: the file as 16 rows of 80 bytes, each byte as the character of its code.
#pragma once
#include <cstdint>

#include "views/byte_editor.h"

// The view loop; returns after a menu command, a view change, or when the program is to end (viewMode 0).
void RunPlainEditor(const ViewCommands& commands);
void RenderPlainPage();
void SyncPlainCursor();
void BlinkPlainCursor(uint8_t mode);

extern const ViewOperations kPlainViewOperations;

// Pixel x of column c (0..79).
constexpr int PlainCharX(int c) { return 8 * c; }
