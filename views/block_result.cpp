#include <string>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/text_drawing.h"
#include "views/block_operations.h"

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
    std::string caption = text.caption;

    UiFontScope uiFont;
    LockFrame();
    DrawDialogFrame(300, 100);
    SetTextColours(0xFFC8C8C8, 0xFF404040);
    DrawText(static_cast<uint16_t>(320 - 4 * message.size()), 112, message);
    UnlockFrame();

    buttonCount = 0;
    AddButton(static_cast<uint16_t>(312 - 4 * caption.size()), 138, caption, 1);
    while (PollButtons() == 0 && ReadKey().empty()) IdleWait();
    buttonCount = 0;
}
