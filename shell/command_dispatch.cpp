#include "shell/command_dispatch.h"

#include "shell/edit_state.h"
#include "shell/notice_box.h"
#include "views/block_operations.h"

namespace {

// Commands whose screens are still to come say so in the notice box.
bool StandIn() {
    ShowNotImplemented();
    return true;
}

bool ShowResult(uint8_t blockResult) {
    ShowBlockResult(blockResult);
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
    case 21: return ShowResult(CopyBlock());
    case 22: return ShowResult(CutBlock());
    case 23: return ShowResult(PasteBlock());
    case 24: return ShowResult(InsertBlock());
    case 25: return ShowResult(ReplaceBlock());
    case 26: return ShowResult(RemoveBlock());
    case 27: return ShowResult(FillBlock());
    case 28: return ShowResult(ExportBlock());
    case 29: return ShowResult(ImportBlock());
    case 30: return ShowResult(CompareBlock());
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
