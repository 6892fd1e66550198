/*
 * Fills the file with values of a formula, from the cursor or inside the block, one value per
 * turn: set the indices, evaluate, encode, check the limits, write. The outcome carries the count
 * and next position even when a run fails, which lets the caller update the file length after a
 * partial run.
 */
#include "tools/data_synthesis.h"

#include <algorithm>

#include "console/evaluator.h"
#include "console/statement_interpreter.h"
#include "console/value_text.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/number_text.h"
#include "shell/work_slice.h"
#include "views/typed_encoding.h"

namespace {

SynthesisOutcome Failure(SynthesisOutcome out, const std::string& message) {
    out.failed = true;
    out.message = message;
    return out;
}

// Writes past the old end make the file longer; the panel and the whole-file tools must see that.
void FollowFileLength() {
    const uint64_t length = FileLength(inputFile);
    if (length > editState.fileSize) {
        editState.fileSize = length;
        editState.editableEnd = EditableEndFor(editState);
    }
}

SynthesisOutcome WriteValues(const SynthesisRun& run, bool (*interrupted)()) {
    SynthesisOutcome out;
    uint64_t position = run.relative ? editState.blockStart : editState.cursorPos;
    out.nextPosition = position;
    if (!editState.writeEnabled) return Failure(out, "Writing not allowed");
    if (position == 0) return out;  // no block, or no file: nowhere to write
    const int64_t width = std::max<int32_t>(run.width, 1);
    const int64_t height = std::max<int32_t>(run.height, 1);
    int64_t i = 0, j = 0;
    WorkSlice slice;
    // With two indices and no block, width 3 and height 2 write 6 values, i running fastest. With
    // one index, a cursor run stops after width values, while a block run lets i grow on until the
    // block ends.
    for (;;) {
        // Asked at the same counts as ever, but only once the slice is used up.
        if (interrupted != nullptr && out.valuesWritten > 0 && out.valuesWritten % kSynthInterruptValues == 0 &&
            SliceUsedUp(slice) && interrupted())
            return Failure(out, "Generation interrupted");
        ExecuteStatement("i=" + FormatSigned(i));
        ExecuteStatement("j=" + FormatSigned(j));
        const std::string value = EvaluateExpression(run.formula);
        if (IsErrorText(value)) return Failure(out, ErrorMessage(value));
        const std::string bytes = EncodeTypedValue(value, run.typeName);
        // Must come before the next line, where a size of 0 would wrap around.
        if (bytes.empty()) return Failure(out, "Value generation failed");
        const uint64_t last = position + (bytes.size() - 1);
        // A value is written whole or not at all: 4-byte values in a block from 10 to 15 fill 10
        // to 13, and the run ends with nextPosition 14.
        if (run.relative && last > editState.blockEnd) return out;
        if (last > editState.editableEnd) return out;
        if (FileWrite(inputFile, position, bytes.data(), bytes.size()) != 0)
            return Failure(out, "Cannot write to the file");
        position += bytes.size();
        out.nextPosition = position;
        out.valuesWritten++;
        if (++i == width) {
            if (run.twoIndices) {
                i = 0;
                j++;
            } else if (!run.relative) {
                return out;
            }
        }
        // Relative with two indices, only the block end stops the rows.
        if (j == height && !(run.twoIndices && run.relative)) return out;
    }
}

}  // namespace

SynthesisOutcome GenerateSynthesisData(const SynthesisRun& run, bool (*interrupted)()) {
    SynthesisOutcome out = WriteValues(run, interrupted);
    // Also done after a failure or interruption, since the values before it are already in the
    // file.
    if (out.valuesWritten > 0) FollowFileLength();
    return out;
}

// Only the sign of step counts, and 0 goes forward. The round closes: back from "byte" is
// "double". An unknown name gives "ubyte".
std::string StepSynthesisType(const std::string& typeName, int step) {
    static const char* const kRound[] = {"byte", "ubyte", "word", "uword", "dword",
                                         "udword", "qword", "uqword", "single", "double"};
    constexpr int n = sizeof kRound / sizeof kRound[0];
    const std::string name = LowerCase(typeName);
    for (int k = 0; k < n; k++)
        if (name == kRound[k]) return kRound[(k + (step < 0 ? n - 1 : 1)) % n];
    return "ubyte";
}
