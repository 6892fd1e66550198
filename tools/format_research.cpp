#include "tools/format_research.h"

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/message_box.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"

namespace {

const char* const kResearchFile = "research.dat";

// Closes a numbered file however the page is left.
class OpenedFile {
public:
    explicit OpenedFile(int number) : number_(number) {}
    ~OpenedFile() { Close(); }
    int Close() {
        int rc = number_ != 0 && FileIsOpen(number_) ? FileClose(number_) : 0;
        number_ = 0;
        return rc;
    }

private:
    int number_;
};

// True when the file at `number` starts with the length of `name` and `name`, byte for byte.
bool NamesFile(int number, const std::string& name) {
    uint8_t length = 0;
    size_t got = 0;
    if (FileRead(number, 1, &length, 1, &got) != 0 || got != 1 || length != name.size()) return false;
    std::string stored(length, '\0');
    if (length == 0) return true;
    return FileRead(number, 2, stored.data(), length, &got) == 0 && got == length && stored == name;
}

// A new research for `name`: the length byte and the name, no records.
bool StartNewResearch(const std::string& path, const std::string& name) {
    FileDelete(path);  // a file that cannot be deleted may still be emptied by the create below
    const int number = FreeFileNumber();
    if (number == 0 || FileOpen(number, path, FileMode::Create) != 0) return false;
    OpenedFile file(number);
    std::string header(1, static_cast<char>(name.size()));
    header += name;
    if (FileWrite(number, 1, header.data(), header.size()) != 0) return false;
    return file.Close() == 0;
}

void DrawResearchPage(const std::string& message) {
    DrawToolHeader("FILE FORMAT RESEARCH");
    FrameLock lock;
    SetTextColours(kUiLabel, kUiFace);
    DrawText(24, 48, message);
}

}  // namespace

uint64_t CountPossibilities(uint64_t fileLength) {
    return fileLength < kResearchHeaderBytes ? 0 : (fileLength - kResearchHeaderBytes) / kResearchRecordBytes;
}

ResearchStatus CheckFormatResearch() {
    const std::string path = programDir + kResearchFile;
    // The file under analysis is never replaced, even when it is the research file itself.
    if (!FileExists(path) || SameFile(path, inputPath)) return {"No research in process", false};
    // The name is at most 128 characters, so its length fits the one byte the file gives it.
    const std::string name = TrimBlanks(editState.fileName.Get());
    uint64_t possibilities = 0;
    bool writeFailed = false;
    const int number = FreeFileNumber();
    // A research that is only readable can still be counted; one that cannot be read at all is
    // left alone, since nothing tells which file it is about.
    if (number != 0 && (FileOpen(number, path, FileMode::ReadWrite) == 0 ||
                        FileOpen(number, path, FileMode::ReadOnly) == 0)) {
        OpenedFile file(number);
        if (NamesFile(number, name)) {
            possibilities = CountPossibilities(FileLength(number));
        } else {
            file.Close();
            writeFailed = !StartNewResearch(path, name);
        }
    }
    return {"Research in process, with " + FormatUnsigned(possibilities) + " possibilities", writeFailed};
}

void RunFormatResearch() {
    UiFontScope uiFont;  // the page writes in the UI font
    const ResearchStatus status = CheckFormatResearch();
    DrawResearchPage(status.message);
    if (status.writeFailed) {
        ShowFileProblem("Can't write research.dat!");
        DrawResearchPage(status.message);
    }
    WaitKey();
}
