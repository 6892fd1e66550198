#include <string>

#include "shell/message_box.h"
#include "views/blocks/block_operations.h"

namespace {

struct ResultText {
    const char* message;
    const char* caption;
};

ResultText TextFor(uint8_t code) {
    switch (code) {
    case kBlockNone: return {"No block selected!", "OK, sorry!"};
    case kBlockCopyFailed: return {"Can't write to Kavel directory!", "Oh! :("};
    case kBlockNoBuffer: return {"No copy buffer available", "Sorry, I forgot"};
    case kBlockWritingOff: return {"Writing to file is not allowed", "Oops!"};
    case kBlockNothingToImport: return {"Nothing to import!", "Uh, oh..."};
    default: return {nullptr, "OK"};
    }
}

}  // namespace

void ShowBlockResult(uint8_t code) {
    if (code == kBlockDone) return;
    ResultText text = TextFor(code);
    std::string message = text.message ? text.message : "Unknown error #" + std::to_string(code);
    ShowMessageBox({message, text.caption});
}
