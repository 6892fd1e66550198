#include "console/statement_save.h"

#include <cstring>

#include "console/evaluator.h"
#include "console/script_store.h"
#include "console/console_output.h"
#include "console/value_text.h"
#include "platform/pixel_window.h"
#include "shell/fixed_text.h"

void SaveScript(const std::string& rest) {
    if (consoleSession.scriptLast == 0) {
        ConsoleMessage("Script is empty. Nothing to save!", true);
        return;
    }
    std::string value = EvaluateExpression(TrimBlanks(rest));
    if (IsErrorText(value)) {
        ConsoleMessage(ErrorMessage(value), true);
        return;
    }
    if (!IsStringText(value)) {
        ConsoleMessage("Name is not a string", true);
        return;
    }
    std::string name = StringCharacters(value);
    if (name.size() < 4 || LowerCase(name.substr(name.size() - 4)) != ".kav") name += ".kav";

    const char* lineEnd = std::strcmp(PlatformName(), "Windows") == 0 ? "\r\n" : "\n";
    std::string content;
    for (int16_t slot = 1; ScriptSlotInUse(slot); slot = ScriptSlot(slot).nextLine)
        content += ScriptSlot(slot).text + lineEnd;

    int number = FreeFileNumber();
    if (number == 0 || FileOpen(number, name, FileMode::Create) != 0) {
        ReportWriteFailure("Cannot open file '" + name + "'");
        return;
    }
    int written = FileWrite(number, 1, content.data(), content.size());
    int closed = FileClose(number);
    if (written != 0 || closed != 0) ReportWriteFailure("Cannot write file '" + name + "'");
}
