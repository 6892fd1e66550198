// The hex editor: the file as 16 rows of 16 bytes, each as two hexadecimal digits and a character.
#pragma once
#include <cstdint>

#include "views/byte_editor.h"

// The view loop; returns after a menu command, a view change, or when the program is to end (viewMode 0).
void RunHexEditor(const ViewCommands& commands);
void RenderHexPage();
void SyncHexCursor();
void BlinkHexCursor(uint8_t mode);

extern const ViewOperations kHexViewOperations;

// Pixel x of the hex pair of column c (0..15) and of its character.
constexpr int HexPairX(int c) { return c < 8 ? 32 + 24 * c : 64 + 24 * c; }
constexpr int HexCharX(int c) { return 480 + 8 * c; }
