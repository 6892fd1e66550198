// Search of a whole file for a text that it does not hold, with and without case, and for a
// number's rows all at once, beside grep -c -F [-i] (LC_ALL=C) of the same file.
// Usage: bench_search FILE [RUNS]
#include <vector>

#include "bench/bench_common.h"
#include "tools/search_runner.h"

namespace {

const char* const kAbsentText = "Kavel-absent-needle";

double Grep(const std::string& options, const std::string& needle, const std::string& file, int runs) {
    const std::string command = "LC_ALL=C grep -c -F " + options + " -e " + Quoted(needle) + " " + Quoted(file);
    return BestSeconds(runs, [&] {
        if (!RunQuiet(command)) std::fprintf(stderr, "grep did not run\n");
    });
}

double TimeSearch(const std::vector<SearchRow>& rows, uint8_t numeric, uint8_t caseSensitive, int runs, SearchHit* hit) {
    const SearchRange range{1, static_cast<int64_t>(editState.fileSize)};
    return BestSeconds(runs, [&] { *hit = SearchForward(rows, range, 0, numeric, caseSensitive); });
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = FileBenchRuns(argc, argv);
    if (runs == 0) return 2;
    const std::string file = argv[1];
    if (!OpenInput(file, "/tmp")) return 1;
    const uint64_t size = editState.fileSize;
    SearchHit hit;

    const std::vector<SearchRow> text = BuildSearchRows(kAbsentText, "", 0, 0);
    double seconds = TimeSearch(text, 0, 0, runs, &hit);
    if (hit.row != 0) std::fprintf(stderr, "the text was found at %lld\n", static_cast<long long>(hit.position));
    ReportTimes("search, text, any case", seconds, "grep -c -F -i", Grep("-i", kAbsentText, file, runs), size);

    seconds = TimeSearch(text, 0, 1, runs, &hit);
    ReportTimes("search, text, case-sensitive", seconds, "grep -c -F", Grep("", kAbsentText, file, runs), size);

    // A number past 32 bits: none of its rows is a single byte or a word, which a large file
    // always holds. Its 4-byte float row may still occur by chance (about one file in five of
    // 1 GiB), so numbers a million apart, each a float of its own, are tried until one is found
    // nowhere; a search that finds its number is not a figure.
    for (long long number = 98765432123LL, tries = 0; tries < 16; number += 1000000, tries++) {
        const std::string typed = std::to_string(number);
        const std::vector<SearchRow> rows = BuildSearchRows(typed, "", 1, 0);
        seconds = TimeSearch(rows, 1, 0, runs, &hit);
        if (hit.row != 0) continue;
        const std::string row = "search, a number (" + std::to_string(rows.size()) + " rows), absent";
        ReportTimes(row.c_str(), seconds, "grep -c -F, one needle", Grep("", typed, file, runs), size);
        return 0;
    }
    std::fprintf(stderr, "every number tried was found in the file\n");
    return 1;
}
