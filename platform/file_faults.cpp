/*
 * Two shared counters run down in turn, first the writes let through, then the failures; a
 * negative first counter turns the fault off.
 */
#include "platform/file_faults.h"

namespace {
int writesBeforeFailure = -1;
int failuresLeft = -1;
}  // namespace

void InjectWriteFailure(int writes, int failures) {
    writesBeforeFailure = writes;
    failuresLeft = failures;
}

bool WriteFaultDue() {
    if (writesBeforeFailure < 0) return false;
    if (writesBeforeFailure > 0) {
        writesBeforeFailure--;
        return false;
    }
    if (failuresLeft == 0) return false;
    if (failuresLeft > 0) failuresLeft--;
    return true;
}
