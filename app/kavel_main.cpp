// The program's course: start-up, the view loop, and the exit sequence.
#include <cmath>

#include "app/view_commands.h"
#include "platform/pixel_window.h"
#include "platform/program_entry.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/leftover_backups.h"
#include "shell/main_screen.h"
#include "shell/menu_table.h"
#include "shell/recovery/edit_record.h"
#include "shell/recovery/edit_recovery.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "shell/terminal_messages.h"
#include "shell/text_drawing.h"
#include "shell/window_icon.h"
#include "views/backup.h"
#include "views/blocks/block_operations.h"
#include "views/view_registry.h"

namespace {

// The view is looked up anew on each pass, so a mode set by a command takes effect when the
// running view returns. A null result ends the loop and leads to ExitSequence.
void RunViews() {
    while (const ViewOperations* view = ActiveViewOperations()) view->run(kProgramCommands);
}

void ExitSequence() {
    // A buffer of this name that another run created is that run's to delete.
    if (CopyBufferOwned()) FileDelete(programDir + CopyBufferName());
    ReleaseBackupAtExit();
    SaveSettings();
    ReleaseSpareRecord();
    FileClose(inputFile);
    ReleaseIconSheet();
    ReleaseFonts();
    ClosePixelWindow();
}

}  // namespace

int KavelMain() {
    editState = EditState{};
    FillMenuTable();
    FillColourSlots();
    PrintBanner();
    // A usage request returns before the input file or the window is opened, so it needs no
    // ExitSequence.
    if (IsUsageRequest(CommandLineText())) {
        PrintUsage();
        return 0;
    }
    SeedRandom(ClockSeconds());
    // A draw from 0 up to but not including 1 gives an id from 0 to 65535, which fits 16 bits: 0.5
    // gives 32768, hex 8000 in the buffer's name.
    copyBufferId = static_cast<uint16_t>(std::floor(65536.0 * RandomUnit()));
    SetProgramDir();
    OpenInputFile();
    // Recovery can change the file's length, so the size is read again, and before EditableEndFor,
    // which is handed the whole state.
    if (RecoverInterruptedEdits(true)) {
        editState.fileSize = FileLength(inputFile);
        editState.editableEnd = EditableEndFor(editState);
    }
    TakeUpLeftoverBackups();
    // Defaults go in first, so a setting that LoadSettings leaves alone still has a value.
    SetDefaultSettings();
    LoadSettings();
    LoadFonts();
    if (!OpenPixelWindow()) StartupFailure({"Error: could not open the window (no display?)"});
    SetWindowTitle("Kavel File Analyser 0.4 - [" + TrimBlanks(editState.fileName.Get()) + "] :)");
    SetWindowIcon(WindowIconPixels());
    LoadIconSheet();
    DrawMainScreen();
    editState.viewMode = settings.defaultEditor;
    RunViews();
    ExitSequence();
    return 0;
}
