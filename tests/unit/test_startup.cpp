/*
 * Runs the whole program through RunProgram with a command line and scripted keys, inside a
 * temporary program directory, then checks exit status, terminal text, edit state and the files
 * left on disk. Runs that get as far as the window need a scripted key to leave it, while usage
 * and error runs end before it opens. Loops that start the program repeatedly reset the headless
 * platform and name the executable directory again before the next run. Settings and edit state
 * are globals, which lets a test prepare them before a run and read them after it.
 */
#include <cstdlib>
#include <fstream>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/recovery/edit_record.h"
#include "shell/settings.h"
#include "tests/support/test_env.h"
#include "views/blocks/block_operations.h"

namespace {

class StartupTest : public ProgramDirTest {};

// Opening with both in and out neither creates nor empties the file, so the probe leaves it
// unchanged and fails when writing is denied.
bool OpensForWriting(const std::string& path) {
    std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
    return f.is_open();
}

TEST_F(StartupTest, UsageComesAfterTheBannerAndEndsWithStatusZero) {
    // Blank lines count as no argument, and the help words are matched without regard to case or
    // surrounding spaces.
    for (const char* line : {"", "   ", "/?", "-?", "--help", "--HELP", "  --Help  "}) {
        HeadlessReset();
        HeadlessSetExecutableDir(dir.string());
        EXPECT_EQ(RunProgram(line), 0) << line;
        std::string out = HeadlessTerminal();
        size_t banner = out.find("Kavel File Analyser 0.4");
        size_t usage = out.find("Usage:\nkavel [new] filename\n\nUse the new option to create a new file\n");
        EXPECT_NE(banner, std::string::npos) << line;
        EXPECT_NE(usage, std::string::npos) << line;
        EXPECT_LT(banner, usage) << line;
        EXPECT_FALSE(HeadlessWindowOpen());
    }
    // Reads the output of the loop's last run, "  --Help  ".
    EXPECT_NE(HeadlessTerminalColoured().find("{15}kavel [new] {14}filename"), std::string::npos);
}

TEST_F(StartupTest, MissingFileEndsWithStatusOne) {
    EXPECT_EQ(RunProgram(Path("missing.bin")), 1);
    EXPECT_NE(HeadlessTerminal().find("\nFile not found or wrong file name\n\n"), std::string::npos);
    EXPECT_FALSE(HeadlessWindowOpen());
    EXPECT_EQ(RunProgram(dir.string()), 1) << "a directory is not a file";
}

TEST_F(StartupTest, FileOpensWithItsFlagsAndTitle) {
    WriteText(Path("data.bin"), "Hello Kavel");
    HeadlessKeys("\x1b");
    // The blanks around the path must be stripped, or the file would not be found.
    EXPECT_EQ(RunProgram("  " + Path("data.bin") + "  "), 0);
    EXPECT_EQ(HeadlessTitle(), "Kavel File Analyser 0.4 - [data.bin] :)");
    EXPECT_EQ(editState.fileName.Get(), "data.bin");
    // Joining an empty name adds the trailing separator that fileDir keeps.
    EXPECT_EQ(editState.fileDir.Get(), (dir / "").string());
    EXPECT_EQ(inputPath, Path("data.bin"));
    // "Hello Kavel" has 11 bytes. Positions count from 1, so the editable end equals the size and
    // the cursor starts on position 1.
    EXPECT_EQ(editState.fileSize, 11u);
    EXPECT_EQ(editState.editableEnd, 11u);
    EXPECT_EQ(editState.cursorPos, 1u);
    EXPECT_EQ(editState.pageTop, 1u);
    // The file could be written, yet writing starts switched off: fileWritable tells what the file
    // permits, writeEnabled what the editor currently allows.
    EXPECT_EQ(editState.fileWritable, 255);
    EXPECT_EQ(editState.writeEnabled, 0);
    EXPECT_EQ(editState.growAllowed, 0);
    EXPECT_EQ(editState.viewMode, 0);
    EXPECT_EQ(ScreenText(32, 0, 34, 0xFF000000, 0xFFA0A0A0), "Data    Blocks    Settings    Help");
}

TEST_F(StartupTest, EmptyFileHasEditableEndOne) {
    WriteText(Path("empty.bin"), "");
    HeadlessKeys("\xff" "k");
    EXPECT_EQ(RunProgram(Path("empty.bin")), 0);
    EXPECT_EQ(editState.fileSize, 0u);
    // An empty file is the exception to "editable end equals size": the end is 1, so position 1
    // still exists for the cursor.
    EXPECT_EQ(editState.editableEnd, 1u);
}

TEST_F(StartupTest, NewEmptiesTheFileAndSwitchesWritingAndGrowthOn) {
    WriteText(Path("old.bin"), "old contents");
    for (const std::string prefix : {"new ", "NEW   ", "New "}) {
        // Refilled for each prefix, because the previous run emptied the file and an empty result
        // would then prove nothing.
        WriteText(Path("old.bin"), "old contents");
        HeadlessReset();
        HeadlessSetExecutableDir(dir.string());
        HeadlessKeys("\x1b");
        EXPECT_EQ(RunProgram(prefix + Path("old.bin")), 0) << prefix;
        EXPECT_TRUE(ReadBytes(Path("old.bin")).empty()) << prefix;
        EXPECT_EQ(editState.writeEnabled, 255);
        EXPECT_EQ(editState.growAllowed, 255);
        // With growth on, the end no longer follows the size: the file is empty here, yet
        // positions up to 4000000000 are open.
        EXPECT_EQ(editState.editableEnd, 4000000000u);
        EXPECT_EQ(editState.fileName.Get(), "old.bin");
    }
}

TEST_F(StartupTest, BareWordNewIsAFileName) {
    auto old = std::filesystem::current_path();
    // The bare name is relative, so the working directory must be the one that holds the file. It
    // is put back before the checks.
    std::filesystem::current_path(dir);
    WriteText(dir / "new", "N");
    HeadlessKeys("\x1b");
    EXPECT_EQ(RunProgram("new"), 0);
    std::filesystem::current_path(old);
    EXPECT_EQ(editState.fileName.Get(), "new");
    EXPECT_EQ(editState.fileSize, 1u);
    EXPECT_EQ(editState.growAllowed, 0);
}

TEST_F(StartupTest, NewInAMissingDirectoryCannotBeCreated) {
    // "new" creates a file but not the directories leading to it.
    std::string path = Path("no/such/dir/x.bin");
    EXPECT_EQ(RunProgram("new " + path), 1);
    EXPECT_NE(HeadlessTerminal().find("\nError: File could not be created ('" + path + "')\n\n"), std::string::npos);
}

TEST_F(StartupTest, ReadOnlyFileIsReportedAndTheRunGoesOn) {
    WriteText(Path("ro.bin"), "abc");
    std::filesystem::permissions(Path("ro.bin"), std::filesystem::perms::owner_read);
    // Permission bits do not stop a privileged user from writing, so the immutable flag is tried
    // next. If the file still opens for writing, the test is skipped.
    if (OpensForWriting(Path("ro.bin"))) std::system(("chattr +i '" + Path("ro.bin") + "' 2>/dev/null").c_str());
    if (OpensForWriting(Path("ro.bin"))) GTEST_SKIP() << "cannot make a file read-only for this user";
    HeadlessKeys("\x1b");
    int status = RunProgram(Path("ro.bin"));
    // The flag is cleared before the checks, since an immutable file could not be deleted when the
    // temporary directory is cleaned up. The exit status is kept in a variable for that reason.
    std::system(("chattr -i '" + Path("ro.bin") + "' 2>/dev/null").c_str());
    EXPECT_EQ(status, 0);
    EXPECT_NE(HeadlessTerminal().find("\nFile 'ro.bin' open for read only!\n"), std::string::npos);
    EXPECT_EQ(editState.fileWritable, 0);
    EXPECT_EQ(editState.writeEnabled, 0);
    EXPECT_TRUE(HeadlessTitle().find("[ro.bin]") != std::string::npos);
}

TEST_F(StartupTest, LongPathsAreKeptWholeForReopening) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows file calls stop at 260 characters";
#endif
    std::string deep = dir.string();
    // The twelve names add 10 * 29 + 2 * 30 = 350 characters, which takes the directory past the
    // 256 that fileDir holds.
    for (int i = 0; i < 12; i++) deep += "/directory-with-a-long-name-" + std::to_string(i);
    std::filesystem::create_directories(deep);
    std::string path = deep + "/" + std::string(150, 'f');
    WriteText(path, "xyz");
    HeadlessKeys("\x1b");
    EXPECT_EQ(RunProgram(path), 0);
    EXPECT_EQ(inputPath, path);
    // The fields in editState are cut, the name from 150 to 128 characters, while inputPath keeps
    // the full path. Reopening must therefore go by inputPath.
    EXPECT_EQ(editState.fileName.Get(), std::string(128, 'f'));
    EXPECT_EQ(editState.fileDir.Get().size(), 256u);
}

TEST_F(StartupTest, MissingFontFilesEndTheProgram) {
    WriteText(Path("data.bin"), "x");
    std::filesystem::remove(dir / "cp437.2bf");
    EXPECT_EQ(RunProgram(Path("data.bin")), 1);
    EXPECT_NE(HeadlessTerminal().find("\nFile not found: cp437.2bf\n\n"), std::string::npos);

    // Another font under the expected name gets the start past the first check, so that the
    // character set is what fails next.
    std::filesystem::copy_file(dir / "system.2bf", dir / "cp437.2bf");
    std::filesystem::resize_file(dir / "cp437.cs", 16000);  // a short set counts as missing
    HeadlessReset();
    HeadlessSetExecutableDir(dir.string());
    EXPECT_EQ(RunProgram(Path("data.bin")), 1);
    EXPECT_NE(HeadlessTerminal().find("\nError: could not load editor character set.\n"
                                      "Try deleting the kavel.cfg file. If it still doesn't work, you\n"
                                      "may need to reinstall!\n\n"),
              std::string::npos);
    EXPECT_FALSE(HeadlessWindowOpen());
}

// A kavel.cfg naming a set that cannot be used never stops the start: the default set stands in.
TEST_F(StartupTest, AnUnusableCharacterSetFallsBackToTheDefaultOne) {
    WriteText(Path("data.bin"), "abc");
    WriteText(Path("short.cs"), "too short for a character set");
    std::filesystem::create_directories(dir / "folder.cs");
    for (const char* name : {"nothere.cs", ".", "..", "kavel.hlp", "short.cs", "folder.cs", "bp437.cs", "cp437.c\xf3"}) {
        SCOPED_TRACE(name);
        HeadlessReset();
        HeadlessSetExecutableDir(dir.string());
        // The previous run replaced the name in the settings, so each case starts again from the
        // defaults. The name must be set before SaveSettings, because the run takes it from
        // kavel.cfg.
        SetDefaultSettings();
        settings.charsetFile.Set(name);
        SaveSettings();
        HeadlessKeys("\x1b");
        EXPECT_EQ(RunProgram(Path("data.bin")), 0);
        EXPECT_NE(HeadlessTerminal().find("\nCharacter set '" + std::string(name) + "' could not be loaded; using cp437.cs.\n"),
                  std::string::npos);
        EXPECT_EQ(settings.charsetFile.Get(), "cp437.cs");
    }
}

// An edit a kill interrupted is finished before the window opens, and the run sees the result.
TEST_F(StartupTest, AnInterruptedEditIsFinishedAtTheStart) {
    std::vector<uint8_t> bytes(3 << 20);
    // The second term shifts the pattern every 4099 bytes, so bytes moved to a wrong place are
    // unlikely to look right.
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 13 + i / 4099);
    // A Remove that a failing disk stopped part way through the file.
    bool torn = false;
    // okWrites is the number of writes let through before one fails. Early failures may leave the
    // file untouched, so the count rises until the contents differ.
    for (int okWrites = 0; okWrites < 20 && !torn; okWrites++) {
        WriteBytes(Path("data.bin"), bytes);
        inputPath = Path("data.bin");
        ASSERT_EQ(FileOpen(inputFile, inputPath, FileMode::ReadWrite), 0);
        InjectWriteFailure(okWrites);
        // Removes positions 101 to 10100, counted from 1 with both ends included: 10000 bytes, the
        // same range as indexes 100 to 10099 erased from the expected data below.
        SpliceOpenFile(101, 10100, 0, 0);
        InjectWriteFailure(-1);
        FileClose(inputFile);
        torn = ReadBytes(Path("data.bin")) != bytes;
    }
    ASSERT_TRUE(torn);
    // Forgets the record state held in memory, as a new process would, so the run has to find the
    // unfinished edit on disk.
    editRecordFiles = EditRecordFiles{};

    HeadlessKeys("\x1b");
    EXPECT_EQ(RunProgram(Path("data.bin")), 0);
    bytes.erase(bytes.begin() + 100, bytes.begin() + 10100);
    EXPECT_EQ(ReadBytes(Path("data.bin")), bytes);
    EXPECT_EQ(editState.fileSize, bytes.size());
    EXPECT_EQ(editState.editableEnd, bytes.size());
    // The tail after the removed range is what gets rewritten: 3145728 - 10000 = 3135728 bytes
    // remain, and all but the first 100 are written, 3135628.
    EXPECT_NE(HeadlessTerminal().find("\nFinished an interrupted edit of 'data.bin': " + std::to_string(bytes.size() - 100) +
                                      " bytes written from position 101, the file now holds " +
                                      std::to_string(bytes.size()) + " bytes.\n"),
              std::string::npos)
        << HeadlessTerminal();
    // Once the edit is finished no temporary file may stay behind, or a later start could take it
    // for unfinished work.
    EXPECT_TRUE(FileList(programDir, "*.tmp").empty());
}

TEST_F(StartupTest, ExitDeletesOnlyItsOwnCopyBufferAndWritesTheSettings) {
    WriteText(Path("data.bin"), "abc");
    HeadlessSetRandom(0.5);  // copyBufferId 0x8000, whose name another run holds
    WriteText(Path("b8000.tmp"), "another run's buffer");
    WriteText(Path("shared.tmp"), "exchange");
    HeadlessKeys("\x1b");
    EXPECT_EQ(RunProgram(Path("data.bin")), 0);
    // 0.5 * 65536 is 0x8000, and the id in hexadecimal gives the name b8000.tmp. The run drew an
    // id whose file existed already, so leaving must not delete that file.
    EXPECT_EQ(copyBufferId, 0x8000);
    EXPECT_TRUE(std::filesystem::exists(dir / "b8000.tmp"));

    HeadlessReset();
    HeadlessSetExecutableDir(dir.string());
    HeadlessSetRandom(0.25);  // copyBufferId 0x4000
    editState.blockStart = 1;
    HeadlessKeys("\x0f\x1b");  // Ctrl+O copies a block, if one were selected; ESC leaves
    EXPECT_EQ(RunProgram(Path("data.bin")), 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "b4000.tmp"));
    // shared.tmp matches the same extension but belongs to no single run, so it has to survive the
    // exit.
    EXPECT_TRUE(std::filesystem::exists(dir / "shared.tmp"));
    EXPECT_EQ(std::filesystem::file_size(dir / "kavel.cfg"), 334u);
    EXPECT_FALSE(HeadlessWindowOpen());
}

}  // namespace
