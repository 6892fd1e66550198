// Compares the block with the copy buffer byte by byte and reports the outcome in a box.
#include <algorithm>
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

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int64_t kCompareRead = int64_t{1} << 20;  // a whole number of copy chunks

constexpr uint32_t kTitleColour = kUiText;
constexpr uint32_t kLineColour = kUiDim;
// In seconds, as compared with ClockSeconds. It also sets how often a key press is looked for,
// since the loop polls the keyboard just after drawing progress.
constexpr double kProgressInterval = 0.1;

void DrawLineAt(uint16_t y, const std::string& text) {
    LockFrame();
    DrawText(100, y, text);
    UnlockFrame();
}

// The order of the tests matters: with nothing compared, `differed` is 0 and the first line
// returns, so the division below never sees a zero `compared`. `second` is written just for a
// partial match. With 3 bytes matched and 5 differing, 37.5 rounds to 38, giving "3 bytes matched.
// 5 bytes differed." and "Blocks are 38% similar".
std::string Verdict(int64_t matched, int64_t differed, int64_t compared, int64_t sizeDifference, std::string* second) {
    if (differed == 0) return sizeDifference != 0 ? "Could not find any other difference" : "Blocks are identical";
    if (matched == 0) return "Blocks are completely different";
    // Multiplying first keeps halves such as 19.5 exact; rint rounds them to the even neighbour.
    int32_t percent = static_cast<int32_t>(std::rint(100.0 * static_cast<double>(matched) / static_cast<double>(compared)));
    *second = percent > 19 ? "Blocks are " + std::to_string(percent) + "% similar"
                           : "Blocks have barely a " + std::to_string(percent) + "% in common";
    return std::to_string(matched) + " bytes matched. " + std::to_string(differed) + " bytes differed.";
}

// How many of a[i] and b[i] are equal. With SSE2, 16 bytes at a time: each equal byte adds 1 to
// its lane, and the lanes are summed before any can pass 255.
int64_t CountEqualBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    int64_t equal = 0;
    size_t i = 0;
#ifdef __SSE2__
    while (i + 16 <= n) {
        __m128i lanes = _mm_setzero_si128();
        // At most 255 rounds, or 4080 bytes, go into one set of lanes, because a lane is a single
        // byte and a 256th match would wrap it to 0.
        for (int k = 0; k < 255 && i + 16 <= n; k++, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            // An equal byte compares as 0xFF, which is -1, so subtracting the mask adds 1 to that
            // lane.
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(x, y));
        }
        // Against zero this sums the eight lanes of each half into a 64-bit total of at most 8 *
        // 255 = 2040; the next line adds the low and the high total.
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        equal += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    // Takes the last bytes short of a full 16, or the whole range when built without SSE2.
    for (; i < n; i++) equal += a[i] == b[i];
    return equal;
}

}  // namespace

// Returns kBlockDone for a finished and for an interrupted comparison alike: the outcome is drawn,
// not returned. The other codes come before anything is drawn.
uint8_t CompareBlock() {
    if (editState.blockStart == 0) return kBlockNone;
    if (!CopyBufferAvailable()) return kBlockNoBuffer;
    int buffer = OpenCopyBufferForReading();
    if (buffer == 0) return kBlockNoBuffer;

    UiFontScope uiFont;
    const int64_t bufferLength = static_cast<int64_t>(FileLength(buffer));
    // Both ends belong to the block, so 10..19 is 10 bytes. An end before the start counts as
    // empty, which also keeps the unsigned subtraction from wrapping.
    const int64_t blockSize = editState.blockEnd >= editState.blockStart
                                  ? static_cast<int64_t>(editState.blockEnd - editState.blockStart + 1) : 0;
    const int64_t sizeDifference = bufferLength - blockSize;
    uint16_t lineY = 96;
    LockFrame();
    DrawDialogFrame(500, 200);
    SetTextColours(kTitleColour, kUiFace);
    DrawText(100, 64, "REPORT OF COMPARISON");
    SetTextColours(kLineColour, kUiFace);
    // Right for equal sizes and for a shorter buffer; a longer buffer lowers it to the block's
    // size, so the comparison stays within both.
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

    std::vector<uint8_t> fileRead(kCompareRead), bufferRead(kCompareRead);
    int64_t bytesLeft = compareCount, matched = 0, differed = 0;
    // File positions count from 1, which is what lets a blockStart of 0 mean that no block is
    // selected.
    uint64_t filePos = editState.blockStart, bufferPos = 1;
    double lastTick = ClockSeconds();
    while (bytesLeft > 0) {
        // One large read, then the copy chunks one by one, so that the progress and the
        // interruption come at the chunks as they always have.
        const size_t count = static_cast<size_t>(std::min<int64_t>(bytesLeft, kCompareRead));
        // Past the end of either file the reads give zero bytes.
        FileRead(inputFile, filePos, fileRead.data(), count, nullptr);
        FileRead(buffer, bufferPos, bufferRead.data(), count, nullptr);
        filePos += count;
        bufferPos += count;
        for (size_t at = 0; at < count;) {
            const size_t chunk = std::min<size_t>(count - at, kCopyChunk);
            bytesLeft -= static_cast<int64_t>(chunk);
            const int64_t equal = CountEqualBytes(fileRead.data() + at, bufferRead.data() + at, chunk);
            matched += equal;
            differed += static_cast<int64_t>(chunk) - equal;
            at += chunk;
            if (ClockSeconds() - lastTick > kProgressInterval) {
                // The trailing blanks cover digits left over from a longer number drawn earlier.
                DrawLineAt(lineY, std::to_string(bytesLeft) + " bytes left to compare       ");
                lastTick = ClockSeconds();
                if (!ReadKey().empty()) {
                    DrawLineAt(lineY + 16, "Comparison interrupted!  Press any key...");
                    // Closed before the wait, so the buffer is not held open while the message
                    // stands.
                    FileClose(buffer);
                    WaitKey();
                    return kBlockDone;
                }
            }
        }
    }
    FileClose(buffer);

    std::string second;
    std::string first = Verdict(matched, differed, compareCount, sizeDifference, &second);
    LockFrame();
    // Wipes the progress text, parts of which would show beside a shorter verdict.
    DrawText(100, lineY, std::string(40, ' '));
    DrawText(100, lineY, first);
    if (!second.empty()) DrawText(100, lineY + 16, second);
    UnlockFrame();

    // The button list is shared state: it is emptied here so that OK is its one entry, and again
    // after the loop so that OK does not outlive this box.
    buttonCount = 0;
    AddButton(296, 192, "  OK  ", 1);
    while (PollButtons() == 0 && ReadKey().empty()) IdleWait();
    buttonCount = 0;
    return kBlockDone;
}
