/*
 * Overwrites the global state of the shell, views and tools in place, leaving settings and console
 * to their own reset functions. New fields in the structs assigned here are covered by their
 * initialisers, but a new global needs its own line.
 */
#include "app/program_state.h"

#include <algorithm>

#include "console/console_session.h"
#include "shell/backup_record.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/menu_table.h"
#include "shell/recovery/edit_record.h"
#include "shell/settings.h"
#include "tools/search_dialog.h"
#include "tools/synthesis_page.h"
#include "views/page_buffer.h"
#include "views/panel_values.h"

void ResetProgramState() {
    editState = EditState{};
    inputPath.clear();
    copyBufferId = 0;
    SetDefaultSettings();
    menuHighlight = 0;
    buttonCount = 0;
    editRecordFiles = EditRecordFiles{};
    backupHold = BackupHold{};
    std::fill(std::begin(pageBuffer), std::end(pageBuffer), 0);
    std::fill(std::begin(panelValues), std::end(panelValues), PanelValue{});
    ResetConsoleSession();
    searchOptions = SearchOptions{};
    synthesisOptions = SynthesisOptions{};
}
