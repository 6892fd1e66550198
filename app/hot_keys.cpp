#include "app/hot_keys.h"

#include "platform/key_codes.h"
#include "app/command_dispatch.h"
#include "shell/edit_state.h"
#include "views/block_operations.h"

uint8_t HandleHotKey(const std::string& key) {
    if (key == kKeyF2 || key == kKeyF3 || key == kKeyF4) {
        editState.viewMode = static_cast<uint8_t>(key[1] - '<' + 1);
        return 255;
    }
    // Keys that share a menu item run it through the menu's dispatch, so both stay alike.
    if (key == kKeyF1) RunMenuCommand(41);
    else if (key == kKeyF5) RunMenuCommand(32);
    else if (key == kKeyF7) RunMenuCommand(13);
    else if (key == kKeyCtrlC) RunMenuCommand(16);
    // Copy and paste by key show no result box, unlike the menu's.
    else if (key == kKeyCtrlO) CopyBlock();
    // A failed write is reported even here, so that no one believes the paste went in.
    else if (key == kKeyCtrlP && editState.writeEnabled && PasteBlock() == kBlockCopyFailed)
        ShowBlockResult(kBlockCopyFailed);
    return 0;
}
