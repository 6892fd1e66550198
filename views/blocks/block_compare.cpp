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
#include "views/blocks/block_operations.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

constexpr int64_t kCompareRead = int64_t{1} << 20;  // a whole number of copy chunks

constexpr uint32_t kTitleColour = kUiText;
constexpr uint32_t kLineColour = kUiDim;
constexpr double kProgressInterval = 0.1;

void DrawLineAt(uint16_t y, const std::string& text) {
    FrameLock lock;
    DrawText(100, y, text);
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

// How many of a[i] and b[i] are equal. With SSE2, 16 bytes at a time: each equal byte adds 1 to
// its lane, and the lanes are summed before any can pass 255.
int64_t CountEqualBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    int64_t equal = 0;
    size_t i = 0;
#ifdef __SSE2__
    while (i + 16 <= n) {
        __m128i lanes = _mm_setzero_si128();
        for (int k = 0; k < 255 && i + 16 <= n; k++, i += 16) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
            const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(x, y));
        }
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        equal += _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_srli_si128(sums, 8));
    }
#endif
    for (; i < n; i++) equal += a[i] == b[i];
    return equal;
}

struct Tally {
    int64_t matched = 0, differed = 0;
    bool interrupted = false;
};

// Counts the equal bytes of the block and the first `count` bytes of the buffer. `interrupted`
// is asked after every copy chunk with the bytes still left; true stops the count.
template <typename Interrupted>
Tally CompareWithBuffer(int buffer, int64_t count, Interrupted&& interrupted) {
    std::vector<uint8_t> fileRead(kCompareRead), bufferRead(kCompareRead);
    Tally tally;
    int64_t bytesLeft = count;
    uint64_t filePos = editState.blockStart, bufferPos = 1;
    while (bytesLeft > 0) {
        // One large read, then the copy chunks one by one, so that the progress and the
        // interruption come at the chunks as they always have.
        const size_t n = static_cast<size_t>(std::min<int64_t>(bytesLeft, kCompareRead));
        // Past the end of either file the reads give zero bytes.
        FileRead(inputFile, filePos, fileRead.data(), n, nullptr);
        FileRead(buffer, bufferPos, bufferRead.data(), n, nullptr);
        filePos += n;
        bufferPos += n;
        for (size_t at = 0; at < n;) {
            const size_t chunk = std::min<size_t>(n - at, kCopyChunk);
            bytesLeft -= static_cast<int64_t>(chunk);
            const int64_t equal = CountEqualBytes(fileRead.data() + at, bufferRead.data() + at, chunk);
            tally.matched += equal;
            tally.differed += static_cast<int64_t>(chunk) - equal;
            at += chunk;
            if (interrupted(bytesLeft)) {
                tally.interrupted = true;
                return tally;
            }
        }
    }
    return tally;
}

// The bytes left, shown at most every kProgressInterval; a key pressed then stops the count.
class ComparisonProgress {
public:
    explicit ComparisonProgress(uint16_t lineY) : lineY_(lineY), lastTick_(ClockSeconds()) {}
    bool operator()(int64_t bytesLeft) {
        if (ClockSeconds() - lastTick_ <= kProgressInterval) return false;
        DrawLineAt(lineY_, std::to_string(bytesLeft) + " bytes left to compare       ");
        lastTick_ = ClockSeconds();
        return !ReadKey().empty();
    }

private:
    uint16_t lineY_;
    double lastTick_;
};

// The report's frame and the lines on the sizes; the line below them, where progress and verdict go.
uint16_t DrawReportHead(int64_t bufferLength, int64_t blockSize) {
    const int64_t sizeDifference = bufferLength - blockSize;
    uint16_t lineY = 96;
    {
        FrameLock lock;
        DrawDialogFrame(500, 200);
        SetTextColours(kTitleColour, kUiFace);
        DrawText(100, 64, "REPORT OF COMPARISON");
        SetTextColours(kLineColour, kUiFace);
        if (sizeDifference > 0) {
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
    }
    return lineY;
}

void ShowVerdict(uint16_t lineY, const Tally& tally, int64_t compared, int64_t sizeDifference) {
    std::string second;
    std::string first = Verdict(tally.matched, tally.differed, compared, sizeDifference, &second);
    {
        FrameLock lock;
        DrawText(100, lineY, std::string(40, ' '));
        DrawText(100, lineY, first);
        if (!second.empty()) DrawText(100, lineY + 16, second);
    }

    DialogButtons buttons;
    AddButton(296, 192, "  OK  ", 1);
    while (PollButtons() == 0 && ReadKey().empty()) IdleWait();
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
    const int64_t compared = sizeDifference > 0 ? blockSize : bufferLength;
    const uint16_t lineY = DrawReportHead(bufferLength, blockSize);

    const Tally tally = CompareWithBuffer(buffer, compared, ComparisonProgress(lineY));
    if (tally.interrupted) {
        DrawLineAt(lineY + 16, "Comparison interrupted!  Press any key...");
        FileClose(buffer);
        WaitKey();
        return kBlockDone;
    }
    FileClose(buffer);
    ShowVerdict(lineY, tally, compared, sizeDifference);
    return kBlockDone;
}
