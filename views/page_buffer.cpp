#include "views/page_buffer.h"

#include <algorithm>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"

uint8_t pageBuffer[kPageBufferBytes] = {};

void ReadPageBuffer() {
    // The read zero-fills what lies past the end, so no stale byte of an earlier page can show.
    size_t got = 0;
    if (FileRead(inputFile, editState.pageTop, pageBuffer, kPageBufferBytes, &got) != 0)
        std::fill(pageBuffer + std::min(got, kPageBufferBytes), pageBuffer + kPageBufferBytes, 0);
}
