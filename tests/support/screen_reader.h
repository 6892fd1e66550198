// Reads text back from pixels by matching 8x16 cells against a 2-bit font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> LoadFontFile(const std::string& path, size_t offset = 0);

// The text of `count` cells from (x, y); a cell that matches no glyph reads as '?'.
// Alpha is ignored, so screenshots and frame buffers compare alike.
std::string ReadCells(const uint32_t* pixels, int stride, int x, int y, int count,
                      uint32_t fg, uint32_t bg, const std::vector<uint8_t>& font);
