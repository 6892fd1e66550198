#include "app/hot_keys.h"

#include "app/command_dispatch.h"
#include "platform/key_codes.h"
#include "shell/edit_state.h"
#include "views/blocks/block_operations.h"

namespace {

// Keys that share a menu item run it through the menu's dispatch, so both stay alike.
struct MenuKey {
    const char* key;
    uint8_t command;
};
const MenuKey kMenuKeys[] = {
    {kKeyF1, 41},     // Help
    {kKeyF5, 32},     // panel data types
    {kKeyF7, 13},     // search
    {kKeyCtrlC, 16},  // data console
};

}  // namespace

uint8_t HandleHotKey(const std::string& key) {
    if (key == kKeyF2 || key == kKeyF3 || key == kKeyF4) {
        editState.viewMode = static_cast<uint8_t>(key[1] - '<' + 1);
        return 255;
    }
    for (const MenuKey& k : kMenuKeys)
        if (key == k.key) {
            RunMenuCommand(k.command);
            return 0;
        }
    // Copy and paste by key show no result box, unlike the menu's.
    if (key == kKeyCtrlO) CopyBlock();
    // A failed write is reported even here, so that no one believes the paste went in.
    else if (key == kKeyCtrlP && editState.writeEnabled && PasteBlock() == kBlockCopyFailed)
        ShowBlockResult(kBlockCopyFailed);
    return 0;
}
