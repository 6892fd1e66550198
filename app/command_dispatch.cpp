/*
 * Turns a menu command code into one view switch, block operation, dialog or tool page. The views
 * receive RunMenuCommand through kProgramCommands, and HandleHotKey calls it for keys that share a
 * menu item. A view switch only writes editState.viewMode; the next view starts once the running
 * one returns to RunViews.
 */
#include "app/command_dispatch.h"

#include "console/console_page.h"
#include "shell/colour_setup.h"
#include "shell/edit_state.h"
#include "shell/help_viewer.h"
#include "shell/info_boxes.h"
#include "shell/message_box.h"
#include "shell/settings_dialogs.h"
#include "tools/composition_analysis.h"
#include "tools/format_research.h"
#include "tools/search_dialog.h"
#include "tools/synthesis_page.h"
#include "views/blocks/block_operations.h"
#include "views/panel_types_page.h"

namespace {

// True means that the code was known, not that the operation worked: a failed paste shows its
// result and still counts as handled.
bool ShowResult(uint8_t blockResult) {
    ShowBlockResult(blockResult);
    return true;
}

// HandleHotKey writes viewMode itself for F2 to F4, so a change here does not reach those keys.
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
    case 13: RunSearchDialog(); return true;
    case 14: RunCompositionAnalysis(); return true;
    case 15: RunFormatResearch(); return true;
    case 16: RunDataConsole(); return true;
    case 17: RunDataSynthesis(); return true;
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
    case 31: RunSeekBaseDialog(); return true;
    case 32: RunPanelDataTypesDialog(); return true;
    case 33: RunDefaultEditorDialog(); return true;
    case 34: RunColourSetupDialog(); return true;
    case 35: RunCharacterSetDialog(); return true;
    // The braces give topic its own scope, since later case labels may not jump past its
    // initialisation.
    case 41: { std::string topic = "home"; RunHelpViewer(topic); return true; }
    case 42: ShowNotImplemented(); return true;
    case 43: ShowLicenseBox(); return true;
    case 44: ShowAboutBox(); return true;
    case 255: return SwitchView(0);  // leaving from the menu does not ask
    default: return false;
    }
}
