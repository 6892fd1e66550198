// DATA SYNTHESIS: values computed from a formula in the console variables "i" and "j", turned into
// the bytes of a data type and written one after another into the open file.
#pragma once
#include <cstdint>
#include <string>

constexpr int32_t kSynthMaxCount = 1048576;
constexpr uint64_t kSynthInterruptValues = 4096;  // values between two checks for an interrupt

// What one generation writes.
struct SynthesisRun {
    std::string formula;
    std::string typeName;
    int32_t width = 256;
    int32_t height = 1;
    bool twoIndices = false;
    bool relative = false;  // from blockStart up to blockEnd; else from cursorPos
};

struct SynthesisOutcome {
    bool failed = false;
    std::string message;         // why it failed; "" when it stopped by its counts or bounds
    uint64_t valuesWritten = 0;
    uint64_t nextPosition = 0;   // where the next value would have gone
};

// Sets i and j through the statement interpreter before every value, evaluates the formula, encodes
// it and writes it at the run's own write position (a formula that reads the file does not move it).
// Stops silently at the counts, the block end (relative) and editableEnd; an evaluator error, a type
// that cannot be encoded, a failed write or `interrupted` returning true stop it with a message, the
// values before kept. `interrupted` is asked after a multiple of kSynthInterruptValues values, once
// per slice of work (see work_slice.h). Afterwards fileSize follows a file that has grown.
SynthesisOutcome GenerateSynthesisData(const SynthesisRun& run, bool (*interrupted)() = nullptr);

// The data type `step` (+1 or -1) places on from `typeName` in the page's round of types;
// "ubyte" for a name outside that round.
std::string StepSynthesisType(const std::string& typeName, int step);
