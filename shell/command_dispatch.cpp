#include "shell/command_dispatch.h"

#include "shell/edit_state.h"
#include "shell/notice_box.h"

namespace {

// Commands whose screens are still to come say so in the notice box.
bool StandIn() {
    ShowNotImplemented();
    return true;
}

bool SwitchView(uint8_t view) {
    editState.viewMode = view;
    return true;
}

}  // namespace

bool RunMenuCommand(uint8_t code) {
    switch (code) {
    case 10: return SwitchView(1);
    case 11: return SwitchView(2);
    case 12: return SwitchView(3);
    case 13: return StandIn();  // search dialog
    case 14: return StandIn();  // composition analysis
    case 15: return StandIn();  // format research
    case 16: return StandIn();  // data console
    case 17: return StandIn();  // data synthesis
    case 21: return StandIn();  // copy block
    case 22: return StandIn();  // cut block
    case 23: return StandIn();  // paste block
    case 24: return StandIn();  // insert block
    case 25: return StandIn();  // replace block
    case 26: return StandIn();  // remove block
    case 27: return StandIn();  // fill block
    case 28: return StandIn();  // export block
    case 29: return StandIn();  // import block
    case 30: return StandIn();  // compare blocks
    case 31: return StandIn();  // seek base dialog
    case 32: return StandIn();  // panel data types dialog
    case 33: return StandIn();  // default editor dialog
    case 34: return StandIn();  // colour setup dialog
    case 35: return StandIn();  // character set dialog
    case 41: return StandIn();  // help viewer, topic "home"
    case 42: ShowNotImplemented(); return true;
    case 43: return StandIn();  // licence box
    case 44: return StandIn();  // about box
    case 255: return SwitchView(0);  // leaving from the menu does not ask
    default: return false;
    }
}
