#include "console/statement_interpreter.h"

#include <optional>
#include <string>

#include "console/builtin_functions.h"
#include "console/console_output.h"
#include "console/console_session.h"
#include "console/console_variables.h"
#include "console/evaluator.h"
#include "console/script_store.h"
#include "console/statement_flow.h"
#include "console/statement_save.h"
#include "console/typed_file_values.h"
#include "console/value_text.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"

namespace {

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

std::string LeftTrimmed(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return std::string(text.substr(i));
}

// The plain variable `found` plus `index` walks along the table; a mapped one writes into the file.
void Assign(const std::string& word, int64_t index, std::string_view expression) {
    std::string value = EvaluateExpression(expression);
    if (IsErrorText(value)) {
        ConsoleMessage(ErrorMessage(value), false);
        return;
    }
    if (FindBuiltinFunction(word) != 0) {
        ConsoleMessage("Cannot assign value to a function", false);
        return;
    }
    int16_t found = FindVariable(word);
    if (found == 0) {
        if (consoleSession.consoleVarCount >= kMaxConsoleVars) {
            ConsoleMessage("Too many variables!", false);
            return;
        }
        ConsoleVariable& entry = consoleSession.consoleVars[consoleSession.consoleVarCount++];
        entry.name = word;
        entry.value = value;
        entry.mappedOffset = 0;
        entry.typeName.clear();
        return;
    }
    ConsoleVariable& variable = consoleSession.consoleVars[found - 1];
    if (variable.mappedOffset == 0) {
        int64_t entry = found + index;
        if (entry > kMaxConsoleVars) {
            ConsoleMessage("Invalid index", true);
            return;
        }
        consoleSession.consoleVars[entry - 1].value = value;
        return;
    }
    if (!editState.writeEnabled) {
        ConsoleMessage("Writing not allowed", true);
        return;
    }
    int width = TypedValueWidth(variable.typeName);
    if (width == 0) {
        ConsoleMessage("Unknown data type: " + variable.typeName, true);
        return;
    }
    uint64_t position = MappedElementPosition(variable.mappedOffset, index, width);
    // The last byte of the value must lie where the views can reach it.
    uint64_t last = position + static_cast<uint64_t>(width - 1);
    if (last < position || last > editState.editableEnd) {
        ConsoleMessage("Cannot seek. Out of bounds", true);
        return;
    }
    consoleSession.redrawRequest = 255;
    if (WriteTypedValue(variable.typeName, value, position) != TypedWriteResult::Written) {
        ReportWriteFailure("Cannot write to the file");
        return;
    }
    uint64_t length = FileLength(inputFile);
    if (length > editState.fileSize) {
        editState.fileSize = length;
        editState.editableEnd = EditableEndFor(editState);
    }
}

void Echo(const std::string& rest) {
    std::string switchWord = LowerCase(TrimBlanks(rest));
    if (switchWord == "off") {
        consoleSession.echoOn = 0;
        return;
    }
    if (switchWord == "on") {
        consoleSession.echoOn = 255;
        return;
    }
    std::string value = EvaluateExpression(TrimBlanks(rest));
    if (IsErrorText(value)) {
        ConsoleMessage(ErrorMessage(value), true);
        return;
    }
    if (IsStringText(value)) value = StringCharacters(value);
    PrintConsoleLine(value);
}

void Clear(const std::string& rest) {
    std::string what = LowerCase(TrimBlanks(rest));
    if (what == "vars") {
        consoleSession.consoleVarCount = 0;
        ConsoleMessage("All vars cleared", true);
    } else if (what == "script") {
        ClearScript();
        ConsoleMessage("Script cleared", true);
    } else {
        ConsoleMessage("Expected: What to clear", true);
    }
}

void Map(const std::string& rest) {
    size_t firstComma = rest.find(',');
    if (firstComma == std::string::npos) {
        ConsoleMessage("Syntax error", true);
        return;
    }
    std::string name = rest.substr(0, firstComma);
    std::string after = rest.substr(firstComma + 1);
    size_t secondComma = after.find(',');
    if (secondComma == std::string::npos) {
        ConsoleMessage("Syntax error", true);
        return;
    }
    std::string offset = EvaluateExpression(after.substr(0, secondComma));
    if (IsErrorText(offset)) {
        ConsoleMessage(ErrorMessage(offset), true);
        return;
    }
    uint64_t mappedOffset = ReadWholeNumber(offset).Bits() + 1;
    if (static_cast<int64_t>(mappedOffset) < 1) {
        ConsoleMessage("Invalid seek", true);
        return;
    }
    std::string typeName = LowerCase(TrimBlanks(after.substr(secondComma + 1)));
    int16_t found = FindVariable(name);
    if (found == 0) {
        if (consoleSession.consoleVarCount >= kMaxConsoleVars) {
            ConsoleMessage("Too many variables!", false);
            return;
        }
        found = ++consoleSession.consoleVarCount;
        consoleSession.consoleVars[found - 1].name = LowerCase(name);
        consoleSession.consoleVars[found - 1].value.clear();
    }
    consoleSession.consoleVars[found - 1].mappedOffset = mappedOffset;
    consoleSession.consoleVars[found - 1].typeName = typeName;
    ConsoleMessage("File map created", true);
}

void MoveFileCursor(const std::string& rest) {
    std::string value = EvaluateExpression(rest);
    if (IsErrorText(value)) {
        ConsoleMessage("Invalid expression", true);
        return;
    }
    int64_t target = static_cast<int64_t>(ReadWholeNumber(value).Bits());
    if (target < 0 || static_cast<uint64_t>(target) >= editState.editableEnd) {
        ConsoleMessage("Cannot seek. Out of bounds", true);
        return;
    }
    editState.cursorPos = static_cast<uint64_t>(target) + 1;
    consoleSession.redrawRequest = 255;
}

}  // namespace

void ExecuteStatement(std::string_view statement) {
    std::string text = TrimBlanks(statement);
    if (!text.empty() && text[0] == ';') return;
    size_t end = 0;
    while (end < text.size() && IsWordCharacter(text[end])) ++end;
    std::string word = LowerCase(text.substr(0, end));
    std::string rest = LeftTrimmed(std::string_view(text).substr(end));
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        ConsoleMessage("Command cannot start with a number", false);
        return;
    }

    int64_t index = 0;
    if (!rest.empty() && rest[0] == '[') {
        size_t close = rest.find(']');
        if (close == std::string::npos) {
            ConsoleMessage("Invalid index", true);
            return;
        }
        std::string value = EvaluateExpression(std::string_view(rest).substr(1, close - 1));
        if (IsErrorText(value)) {
            ConsoleMessage("Invalid index", true);
            return;
        }
        // An index beyond 16 bits would otherwise wrap round to another element.
        index = ReadWholeNumber(value).Clamped();
        if (index < INT16_MIN || index > INT16_MAX) {
            ConsoleMessage("Invalid index", true);
            return;
        }
        if (index < 0) index = 0;
        rest = LeftTrimmed(std::string_view(rest).substr(close + 1));
    }

    if (!rest.empty() && rest[0] == '=' && !word.empty()) {
        Assign(word, index, LeftTrimmed(std::string_view(rest).substr(1)));
    } else if (word == "echo") {
        Echo(rest);
    } else if (word == "clear") {
        Clear(rest);
    } else if (word == "map") {
        Map(rest);
    } else if (word == "fptr") {
        MoveFileCursor(rest);
    } else if (word == "exit") {
        ExitLoop();
    } else if (word == "loop") {
        RepeatLoop();
    } else if (word == "if") {
        if (std::optional<std::string> statement = RunIf(rest)) ExecuteStatement(*statement);
    } else if (word == "else") {
        SkipElseBranch();
    } else if (word == "save") {
        SaveScript(rest);
    } else if (word != "do" && word != "endif") {
        ConsoleMessage("Unknown command", true);
    }
}
