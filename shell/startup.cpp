/*
 * Recognises a request for help, finds the program directory and opens the file named on the
 * command line, filling the shared edit state. SetProgramDir has to come before code that appends
 * file names to programDir. Failures in OpenInputFile end the program through StartupFailure.
 */
#include "shell/startup.h"

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/terminal_messages.h"

bool IsUsageRequest(const std::string& commandLine) {
    std::string t = TrimBlanks(commandLine);
    return t.empty() || t == "/?" || t == "-?" || LowerCase(t) == "--help";
}

void SetProgramDir() {
    programDir = ExecutableDir();
    if (programDir.empty() || programDir.back() != PathSeparator()) programDir += PathSeparator();
}

void OpenInputFile() {
    std::string s = TrimBlanks(CommandLineText());
    EditState& e = editState;
    // The text is already trimmed, so "new" with nothing after it counts as a file name; "new
    // a.bin" creates a.bin.
    if (LowerCase(s.substr(0, 4)) == "new ") {
        s = TrimBlanks(s.substr(4));
        if (FileOpen(kShortOpenFile, s, FileMode::Create) != 0) {
            StartupFailure({"Error: File could not be created ('" + s + "')"});
        }
        // Closed at once, because the new file then takes the same opening path as an existing
        // one.
        FileClose(kShortOpenFile);
        e.writeEnabled = e.growAllowed = kOn;
    } else {
        e.writeEnabled = e.growAllowed = kOff;
    }
    // On Windows a name written with "/" is the same name written with "\".
    if (PathSeparator() != '/')
        for (char& c : s)
            if (c == '/') c = PathSeparator();
    inputPath = s;
    size_t cut = s.rfind(PathSeparator());
    e.fileDir.Set(cut == std::string::npos ? "" : s.substr(0, cut + 1));
    e.fileName.Set(cut == std::string::npos ? s : s.substr(cut + 1));
    e.fileWritable = kOn;
    e.charInputMode = kOff;
    e.backupPending = kOff;

    // Opening for reading first tells a missing file from one that merely cannot be written; the
    // second open then decides fileWritable.
    if (FileOpen(inputFile, s, FileMode::ReadOnly) != 0) StartupFailure({"File not found or wrong file name"});
    FileClose(inputFile);
    if (FileOpen(inputFile, s, FileMode::ReadWrite) != 0) {
        e.fileWritable = e.writeEnabled = kOff;
        int error = FileOpen(inputFile, s, FileMode::ReadOnly);
        if (error != 0) {
            StartupFailure({"Could not open!", "Error = " + std::string(error >= 0 ? " " : "") + std::to_string(error),
                            "Filename = " + e.fileName.Get(), "Path = " + e.fileDir.Get()});
        }
        TerminalText("", kLightGrey, true);
        TerminalText("File '" + TrimBlanks(e.fileName.Get()) + "' open for read only!", kLightGrey, true);
    }
    // File positions count from 1.
    e.cursorPos = 1;
    e.pageTop = 1;
    e.fileSize = FileLength(inputFile);
    e.editableEnd = EditableEndFor(e);
    e.blockStart = e.blockEnd = 0;
    e.cursorCol = 0;
    e.cursorRow = 0;
}
