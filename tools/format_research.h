// FILE FORMAT RESEARCH: the state of the research that research.dat in the program directory
// keeps for one data file. The file starts with the length of the data file's name and the name;
// records of 16 bytes follow a 256-byte header, and only their number is of interest here.
#pragma once
#include <cstdint>
#include <string>

constexpr uint64_t kResearchHeaderBytes = 256;
constexpr uint64_t kResearchRecordBytes = 16;

struct ResearchStatus {
    std::string message;
    bool writeFailed = false;  // a new research for the open file could not be written
};

// Whole records after the header; 0 for a file shorter than the header.
uint64_t CountPossibilities(uint64_t fileLength);
// Reads research.dat; one that names another file than the open one is replaced by a new research
// for the open file, with no records.
ResearchStatus CheckFormatResearch();
// The page: one line of text, then any key.
void RunFormatResearch();
