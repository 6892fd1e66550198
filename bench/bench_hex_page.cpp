// The time to draw a full hex page and refresh the whole status panel on the headless backend:
// the work of one full redraw of the hex view. Prints the median and spread of many runs.
// Run: build/bench/bench_hex_page [program directory with the fonts] [runs]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "views/hex_editor.h"
#include "views/page_buffer.h"
#include "views/status_panel.h"

namespace {

namespace fs = std::filesystem;

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path fonts = argc > 1 ? fs::path(argv[1]) : fs::path("kavel");
    const int runs = argc > 2 ? std::atoi(argv[2]) : 5000;
    if (!fs::exists(fonts / "system.2bf") || !fs::exists(fonts / "cp437.cs") || runs < 1) {
        std::fprintf(stderr, "usage: %s PROGRAM_DIR [RUNS]  (PROGRAM_DIR holds system.2bf, cp437.2bf, cp437.cs)\n",
                     argv[0]);
        return 2;
    }
    const fs::path dataFile = fs::temp_directory_path() / "kavel-bench-hex.bin";
    {
        std::ofstream out(dataFile, std::ios::binary | std::ios::trunc);
        for (int i = 0; i < 1 << 20; i++) out.put(static_cast<char>(i * 37));
    }

    HeadlessReset();
    programDir = fonts.string() + "/";
    SetDefaultSettings();
    LoadFonts();
    inputPath = dataFile.string();
    if (FileOpen(inputFile, inputPath, FileMode::ReadWrite) != 0) return 1;
    editState.fileWritable = editState.writeEnabled = kOn;
    editState.fileSize = FileLength(inputFile);
    editState.editableEnd = EditableEndFor(editState);
    editState.viewMode = editState.prevViewMode = 2;
    // A block over part of the page, so that rows are drawn in runs as well as whole.
    editState.blockStart = 500000;
    editState.blockEnd = 500100;

    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(runs));
    for (int i = 0; i < runs; i++) {
        editState.cursorPos = 499900 + static_cast<uint64_t>(i % 200);
        editState.pageTop = ((editState.cursorPos - 1) & ~uint64_t{15}) + 1 - 128;
        auto start = std::chrono::steady_clock::now();
        ReadPageBuffer();
        RenderHexPage();
        RefreshStatusPanel(1);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    std::printf("hex page + full status panel, %d runs: median %.1f us, p10 %.1f us, p90 %.1f us\n", runs,
                Percentile(micros, 0.5), Percentile(micros, 0.1), Percentile(micros, 0.9));
    FileClose(inputFile);
    fs::remove(dataFile);
    return 0;
}
