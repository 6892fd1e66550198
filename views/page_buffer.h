// The bytes of the page a view shows: the file from pageTop on.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kPageBufferBytes = 1300;

// The file from pageTop on; zero bytes where the file has ended. Edits patch it in place.
extern uint8_t pageBuffer[kPageBufferBytes];

void ReadPageBuffer();
