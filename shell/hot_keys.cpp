#include "shell/hot_keys.h"

#include "shell/command_dispatch.h"
#include "shell/edit_state.h"
#include "views/block_operations.h"

uint8_t HandleHotKey(const std::string& key) {
    if (key == "\xff<" || key == "\xff=" || key == "\xff>") {  // F2, F3, F4
        editState.viewMode = static_cast<uint8_t>(key[1] - '<' + 1);
        return 255;
    }
    // Keys that share a menu item run it through the menu's dispatch, so both stay alike.
    if (key == "\xff;") RunMenuCommand(41);             // F1
    else if (key == "\xff?") RunMenuCommand(32);        // F5
    else if (key == "\xff" "A") RunMenuCommand(13);     // F7
    else if (key == "\x03") RunMenuCommand(16);         // Ctrl+C
    // Copy and paste by key show no result box, unlike the menu's.
    else if (key == "\x0f") CopyBlock();               // Ctrl+O
    // A failed write is reported even here, so that no one believes the paste went in.
    else if (key == "\x10" && editState.writeEnabled && PasteBlock() == kBlockCopyFailed)  // Ctrl+P
        ShowBlockResult(kBlockCopyFailed);
    return 0;
}
