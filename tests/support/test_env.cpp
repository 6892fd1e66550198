/*
 * Gives each test its own program directory and a reset program, then tears both down. SetUp fills
 * a temporary directory and points the headless backend and programDir at it, so files the program
 * reads or writes there stay apart from other tests. PrepareShell and OpenDataFile each replace
 * editState, so a test needing both calls OpenDataFile last. RunProgram drives the whole program
 * instead, and ScreenText reads its frame buffer back as text.
 */
#include "tests/support/test_env.h"

#include <fstream>
#include <iterator>
#include <random>

#include "app/program_state.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "platform/program_entry.h"
#include "shell/backup_record.h"
#include "shell/edit_state.h"
#include "shell/menu_table.h"
#include "shell/recovery/edit_record.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/screen_reader.h"

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

void ProgramDirTest::SetUp() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("kavel-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"system.2bf", "cp437.2bf", "cp437.cs", "kavel.hlp"})
        std::filesystem::copy_file(std::filesystem::path(KAVEL_DATA_DIR) / name, dir / name);
    // Held in memory from the fresh copy, so a test that later overwrites system.2bf does not
    // change the glyphs ScreenText matches against.
    uiFont = LoadFontFile((dir / "system.2bf").string());
    HeadlessReset();
    ResetProgramState();
    HeadlessSetExecutableDir(dir.string());
    // Joining an empty name leaves a trailing separator, which programDir needs.
    programDir = (dir / "").string();
    backupHold = BackupHold{};  // its file number was closed with the last test's files
    editRecordFiles = EditRecordFiles{};
}

void ProgramDirTest::TearDown() {
    // Files a test left open are closed before their directory is removed.
    for (int n = 1; n <= 255; n++)
        if (FileIsOpen(n)) FileClose(n);
    // With an error code, remove_all reports a failure here instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void ProgramDirTest::PrepareShell() {
    SetDefaultSettings();
    LoadFonts();
    FillMenuTable();
    editState = EditState{};
}

void ProgramDirTest::OpenDataFile(const std::vector<uint8_t>& bytes, bool writing, bool growth) {
    if (FileIsOpen(inputFile)) FileClose(inputFile);
    WriteBytes(dir / "data.bin", bytes);
    inputPath = Path("data.bin");
    // A failed open leaves only this function, before editState is replaced; the calling test
    // continues unless it checks for a fatal failure.
    ASSERT_EQ(FileOpen(inputFile, inputPath, FileMode::ReadWrite), 0);
    editState = EditState{};
    editState.fileWritable = kOn;
    editState.writeEnabled = writing ? kOn : kOff;
    editState.growAllowed = growth ? kOn : kOff;
    editState.fileSize = bytes.size();
    // Computed from the state itself, so the flags and file size are set first.
    editState.editableEnd = EditableEndFor(editState);
    editState.cursorPos = editState.pageTop = 1;
    editState.viewMode = editState.prevViewMode = 2;
}

int ProgramDirTest::RunProgram(const std::string& commandLine) {
    HeadlessSetCommandLine(commandLine);
    try {
        return KavelMain();
    } catch (const HeadlessExit& e) {
        return e.status;
    } catch (const HeadlessScriptEnd&) {
        return -2;
    }
}

std::string ProgramDirTest::ScreenText(int x, int y, int count, uint32_t fg, uint32_t bg) const {
    return ReadCells(FrameBuffer(), kScreenWidth, x, y, count, fg, bg, uiFont);
}
