#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "views/blocks/block_operations.h"

uint8_t RemoveBlock() {
    if (editState.blockStart == 0) return kBlockNone;
    if (!editState.writeEnabled) return kBlockWritingOff;
    uint8_t rc = SpliceOpenFile(editState.blockStart, editState.blockEnd, 0, 0);
    if (rc != kBlockDone) return rc;
    ApplyLengthRule();
    editState.cursorPos = editState.blockStart;
    editState.blockStart = 0;
    editState.blockEnd = 0;
    return kBlockDone;
}
