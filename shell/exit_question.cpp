#include "shell/exit_question.h"

#include "shell/edit_state.h"

uint8_t ConfirmExit() {
    if (!editState.backupPending) return 255;
    // The question needs the dialog widgets, which do not exist yet; staying is the safe answer.
    return 0;
}
