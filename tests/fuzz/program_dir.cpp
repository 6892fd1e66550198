/*
 * Gives the fuzz targets a scratch program directory holding the real data files, one of which a
 * target may overwrite with its input. WriteFuzzInput stores the bytes and resets the headless
 * platform; PrepareFuzzShell then loads settings, fonts and menus from that state. The directory
 * lasts for the whole process, so a file written for one input remains for the next.
 */
#include "tests/fuzz/program_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "platform/headless/headless.h"
#include "shell/edit_state.h"
#include "shell/menu_table.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

namespace {

std::filesystem::path CreateDir() {
    std::random_device rd;
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kavel-fuzz-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    for (const char* name : {"system.2bf", "cp437.2bf", "cp437.cs", "kavel.hlp", "icons.tga", "kicon.tga"})
        std::filesystem::copy_file(std::filesystem::path(KAVEL_DATA_DIR) / name, dir / name);
    return dir;
}

// Removed when the run ends normally; a crashing run leaves it for a look at what was read.
struct ScratchDir {
    std::filesystem::path path = CreateDir();
    // Joining with "" adds the trailing separator, so a file name can be appended directly. `path`
    // must be declared first, as it is initialised first.
    std::string text = (path / "").string();
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

}  // namespace

const std::string& FuzzProgramDir() {
    static ScratchDir dir;
    return dir.text;
}

std::string WriteFuzzInput(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = FuzzProgramDir() + name;
    {
        // The enclosing block closes the stream, flushing the bytes before anything reads the
        // file.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out) std::abort();
    }
    // Closes files an earlier input left open.
    for (int n = 1; n <= 255; n++)
        if (FileIsOpen(n)) FileClose(n);
    HeadlessReset();
    std::string dir = FuzzProgramDir();
    // Drops the trailing separator, which programDir keeps.
    dir.pop_back();
    HeadlessSetExecutableDir(dir);
    programDir = FuzzProgramDir();
    return path;
}

bool PrepareFuzzShell() {
    SetDefaultSettings();
    try {
        LoadFonts();
    } catch (const HeadlessExit&) {
        // False means font loading asked the program to exit.
        return false;
    }
    FillMenuTable();
    editState = EditState{};
    // Pages poll the mouse on every redraw; only a page that never ends should run out.
    HeadlessSetIdleLimit(100000);
    return true;
}
