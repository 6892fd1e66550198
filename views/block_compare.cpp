// Compares the block with the copy buffer byte by byte and reports the outcome in a box.
#include <cmath>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/file_utils.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"
#include "views/block_operations.h"

namespace {

constexpr uint32_t kTitleColour = kUiText;
constexpr uint32_t kLineColour = kUiDim;
constexpr double kProgressInterval = 0.1;

void DrawLineAt(uint16_t y, const std::string& text) {
    LockFrame();
    DrawText(100, y, text);
    UnlockFrame();
}

std::string Verdict(int64_t matched, int64_t differed, int64_t compared, int64_t sizeDifference, std::string* second) {
    if (differed == 0) return sizeDifference != 0 ? "Could not find any other difference" : "Blocks are identical";
    if (matched == 0) return "Blocks are completely different";
    // Multiplying first keeps halves such as 19.5 exact; rint rounds them to the even neighbour.
    int32_t percent = static_cast<int32_t>(std::rint(100.0 * static_cast<double>(matched) / static_cast<double>(compared)));
    *second = percent > 19 ? "Blocks are " + std::to_string(percent) + "% similar"
                           : "Blocks have barely a " + std::to_string(percent) + "% in common";
    return std::to_string(matched) + " bytes matched. " + std::to_string(differed) + " bytes differed.";
}

}  // namespace

uint8_t CompareBlock() {
    if (editState.blockStart == 0) return kBlockNone;
    if (!CopyBufferAvailable()) return kBlockNoBuffer;
    int buffer = OpenCopyBufferForReading();
    if (buffer == 0) return kBlockNoBuffer;

    UiFontScope uiFont;
    const int64_t bufferLength = static_cast<int64_t>(FileLength(buffer));
    const int64_t blockSize = editState.blockEnd >= editState.blockStart
                                  ? static_cast<int64_t>(editState.blockEnd - editState.blockStart + 1) : 0;
    const int64_t sizeDifference = bufferLength - blockSize;
    uint16_t lineY = 96;
    LockFrame();
    DrawDialogFrame(500, 200);
    SetTextColours(kTitleColour, kUiFace);
    DrawText(100, 64, "REPORT OF COMPARISON");
    SetTextColours(kLineColour, kUiFace);
    int64_t compareCount = bufferLength;
    if (sizeDifference > 0) {
        compareCount = blockSize;
        DrawText(100, lineY, "Buffer is " + std::to_string(sizeDifference) + " bytes larger than block");
        DrawText(100, lineY + 16, "Comparing block with first " + std::to_string(blockSize) + " bytes of buffer");
        lineY += 32;
    } else if (sizeDifference < 0) {
        DrawText(100, lineY, "Block is " + std::to_string(-sizeDifference) + " bytes larger than buffer");
        DrawText(100, lineY + 16, "Comparing buffer with first " + std::to_string(bufferLength) + " bytes of block");
        lineY += 32;
    } else {
        DrawText(100, lineY, "Block and buffer are the same size");
        lineY += 16;
    }
    UnlockFrame();

    std::vector<uint8_t> fileChunk(kCopyChunk), bufferChunk(kCopyChunk);
    int64_t bytesLeft = compareCount, matched = 0, differed = 0;
    uint64_t filePos = editState.blockStart, bufferPos = 1;
    double lastTick = ClockSeconds();
    while (bytesLeft > 0) {
        size_t chunk = static_cast<size_t>(bytesLeft >= static_cast<int64_t>(kCopyChunk) ? kCopyChunk : bytesLeft);
        bytesLeft -= static_cast<int64_t>(chunk);
        // Past the end of either file the reads give zero bytes.
        FileRead(inputFile, filePos, fileChunk.data(), chunk, nullptr);
        FileRead(buffer, bufferPos, bufferChunk.data(), chunk, nullptr);
        filePos += chunk;
        bufferPos += chunk;
        for (size_t i = 0; i < chunk; i++) {
            if (fileChunk[i] == bufferChunk[i]) matched++;
            else differed++;
        }
        if (ClockSeconds() - lastTick > kProgressInterval) {
            DrawLineAt(lineY, std::to_string(bytesLeft) + " bytes left to compare       ");
            lastTick = ClockSeconds();
            if (!ReadKey().empty()) {
                DrawLineAt(lineY + 16, "Comparison interrupted!  Press any key...");
                FileClose(buffer);
                WaitKey();
                return kBlockDone;
            }
        }
    }
    FileClose(buffer);

    std::string second;
    std::string first = Verdict(matched, differed, compareCount, sizeDifference, &second);
    LockFrame();
    DrawText(100, lineY, std::string(40, ' '));
    DrawText(100, lineY, first);
    if (!second.empty()) DrawText(100, lineY + 16, second);
    UnlockFrame();

    buttonCount = 0;
    AddButton(296, 192, "  OK  ", 1);
    while (PollButtons() == 0 && ReadKey().empty()) {
    }
    buttonCount = 0;
    return kBlockDone;
}
