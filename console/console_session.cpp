#include "console/console_session.h"

ConsoleSession consoleSession;

void ResetConsoleSession() { consoleSession = ConsoleSession{}; }
