// A temporary program directory with the data files, the headless backend and the program's state reset.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
void WriteText(const std::filesystem::path& path, const std::string& text);

class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The shell as the program has it once started: default settings, fonts, menu table,
    // a fresh editState.
    void PrepareShell();
    // The file under analysis of a screen or tool test: `bytes` written to data.bin and open as
    // the input file; a fresh editState with writing and growth as asked, the cursor at 1, the hex view.
    void OpenDataFile(const std::vector<uint8_t>& bytes, bool writing = true, bool growth = false);
    // Runs the whole program on the headless backend; the exit status, or -2 when the script ran out.
    int RunProgram(const std::string& commandLine);
    // Text of `count` UI-font cells from (x, y) of the headless frame buffer.
    std::string ScreenText(int x, int y, int count, uint32_t fg, uint32_t bg) const;
    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;  // the program directory (also `programDir`), with the data files
    std::vector<uint8_t> uiFont;
};
