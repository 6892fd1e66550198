#include "app/program_state.h"

#include "console/console_session.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/menu_table.h"
#include "shell/settings.h"
#include "tools/search_dialog.h"
#include "tools/synthesis_page.h"

void ResetProgramState() {
    editState = EditState{};
    inputPath.clear();
    copyBufferId = 0;
    SetDefaultSettings();
    menuHighlight = 0;
    buttonCount = 0;
    ResetConsoleSession();
    searchOptions = SearchOptions{};
    synthesisOptions = SynthesisOptions{};
}
