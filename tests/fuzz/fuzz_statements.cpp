// Arbitrary text as a console script, one statement a line, run on a small open file: the
// interpreter answers every line, keeps the file's length while growth is off (a first line
// ";growth", a comment to the interpreter, turns it on) and the cursor inside the file, and never
// crashes or reads outside its tables.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/console_page.h"
#include "console/console_variables.h"
#include "console/script_store.h"
#include "console/statement_interpreter.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "tests/fuzz/program_dir.h"

namespace {

constexpr uint64_t kFileBytes = 64;
// Statements run per input: a script that loops for ever is cut off here, as a key would cut it.
constexpr int kMaxStatements = 1000;

bool IsWordCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// "save" writes the script to any path it is given; the fuzzer must not scatter files.
bool IsSaveStatement(std::string_view line) {
    std::string text = TrimBlanks(line);
    size_t end = 0;
    while (end < text.size() && IsWordCharacter(text[end])) ++end;
    return LowerCase(text.substr(0, end)) == "save";
}

void OpenDataFile(bool growth) {
    const std::string bytes(kFileBytes, '\xEE');
    inputPath = WriteFuzzInput("data.bin", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (FileOpen(inputFile, inputPath, FileMode::ReadWrite) != 0) std::abort();
    editState = EditState{};
    editState.writeEnabled = kOn;
    editState.growAllowed = growth ? kOn : kOff;
    editState.fileSize = kFileBytes;
    editState.editableEnd = EditableEndFor(editState);
    editState.cursorPos = 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool growth = text.substr(0, text.find('\n')) == ";growth";
    OpenDataFile(growth);
    HeadlessSetIdleLimit(kMaxStatements);
    ResetConsoleSession();

    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!IsSaveStatement(line) && !AppendScriptLine(std::string(line))) break;
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    try {
        RunConsoleScript();
    } catch (const HeadlessScriptEnd&) {
        // cut off by the statement bound
    }
    const uint64_t length = FileLength(inputFile);
    if (length != editState.fileSize || (growth ? length < kFileBytes || length > editState.editableEnd
                                                : length != kFileBytes))
        std::abort();
    if (editState.cursorPos < 1 || editState.cursorPos > editState.editableEnd) std::abort();
    if (consoleSession.consoleVarCount < 0 || consoleSession.consoleVarCount > kMaxConsoleVars) std::abort();
    FileClose(inputFile);
    return 0;
}
