// The help file kavel.hlp: a section table, then sections of a name, a title and lines.
// The file is outside input: every count, position and length is checked against its end.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kHelpMaxLines = 200;

struct HelpSection {
    std::string name;
    std::string title;
    std::vector<std::string> lines;  // at most kHelpMaxLines; the last holds the end mark, if the file has one
    int sectionCount = 0;            // usable entries of the file's table: link targets are 1..sectionCount
};

// The section that topic names: a section number as decimal text, or a name (whole, case-sensitive).
// False when the file cannot be read or holds no such section; `section` is then unchanged.
bool LoadHelpSection(const std::string& path, const std::string& topic, HelpSection& section);
