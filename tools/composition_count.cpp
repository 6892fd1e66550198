#include "tools/composition_count.h"

#include <algorithm>
#include <memory>

#include "platform/pixel_window.h"
#include "shell/number_text.h"
#include "tools/value_counts.h"

uint32_t ValueWidthMask(uint8_t valueWidth) {
    switch (valueWidth) {
    case 0: return 0xFF;
    case 1: return 0xFFFF;
    default: return 0xFFFFFFFFu;
    }
}

uint32_t ValueBin(uint32_t value, uint8_t valueWidth) {
    switch (valueWidth) {
    case 0: return value & 0xFF;
    case 1: return (value & 0xFF00) >> 8;
    default: return value >> 24;
    }
}

void StartCompositionCount(CompositionCount& count, uint64_t start, int64_t rangeTotal) {
    count.cursorValueCount = 0;
    std::fill(std::begin(count.bins), std::end(count.bins), 0);
    count.binMax = 0;
    count.rangeTotal = std::max<int64_t>(rangeTotal, 0);
    count.bytesRemaining = count.rangeTotal;
    count.readPosition = start;
}

void CountCompositionValues(CompositionCount& count, const uint8_t* chunk, size_t n) {
    const size_t size = ValueSize(count.valueWidth);
    if (n < size) return;
    // A value's bin is its top byte, the last of its little-endian bytes: the bins count the
    // bytes from offset size - 1 on.
    const int64_t cursorBinBefore = count.cursorValue <= 0xFF ? count.bins[count.cursorValue] : 0;
    AddByteCounts(chunk + size - 1, n - size + 1, count.bins);
    // A byte's count is its bin's growth; wider values are counted where they start.
    if (size == 1)
        count.cursorValueCount += count.cursorValue <= 0xFF ? count.bins[count.cursorValue] - cursorBinBefore : 0;
    else
        count.cursorValueCount += CountValueStarts(chunk, n, count.cursorValue, size);
    // The bins only grow, so their largest is the largest any of them has been.
    count.binMax = std::max(count.binMax, *std::max_element(std::begin(count.bins), std::end(count.bins)));
}

void CountCompositionChunk(CompositionCount& count, int file) {
    if (count.bytesRemaining <= 0) return;
    const int64_t overlap = ValueSize(count.valueWidth) - 1;
    const size_t n = static_cast<size_t>(std::min<int64_t>(kCompositionChunk, count.bytesRemaining));
    // Not zeroed first: the read fills what it does not get with zero bytes.
    const std::unique_ptr<uint8_t[]> chunk(new uint8_t[n]);
    size_t got = 0;
    const int rc = count.readPosition == 0 ? 1 : FileRead(file, count.readPosition, chunk.get(), n, &got);
    got = std::min(got, n);
    CountCompositionValues(count, chunk.get(), got);
    if (rc != 0 || got < n) {
        // The file ends inside the range (or cannot be read further): nothing past that holds a value.
        count.bytesRemaining = 0;
        return;
    }
    count.bytesRemaining -= static_cast<int64_t>(n);
    count.readPosition += n;
    // The next chunk begins with the last size - 1 bytes of this one, so each offset starts one value.
    count.bytesRemaining += overlap;
    count.readPosition -= static_cast<uint64_t>(overlap);
    if (overlap + 1 > count.bytesRemaining) count.bytesRemaining = 0;
}

std::string CompositionMaxLabel(int64_t binMax) {
    if (binMax > 99999999) return FormatSigned(binMax / 1000000) + "M";
    if (binMax > 99999) return FormatSigned(binMax / 1000) + "K";
    return FormatSigned(binMax);
}

std::string CompositionFiguresLine(const CompositionCount& count, int line) {
    static const char* const widthNames[] = {"Byte ", "Word ", "DWord "};
    const uint8_t width = std::min<uint8_t>(count.valueWidth, 2);
    if (line < 0 || line >= kFiguresLines) return "";
    if (line < 2) {
        const std::string found = widthNames[width] + FormatUnsigned(count.cursorValue) + " was found";
        const std::string times = FormatSigned(count.cursorValueCount) + " times";
        const bool fits = found.size() + 1 + times.size() <= kFiguresCells;
        if (line == 0) return fits ? found + " " + times : found;
        return fits ? "" : times;
    }
    const int b = line - 2;
    const std::string figure = ": " + FormatSigned(count.bins[b]);
    switch (width) {
    case 0: return FormatSigned(b) + figure;
    case 1: return FormatSigned(b * 256) + "-" + FormatSigned(b * 256 + 255) + figure;
    default: return figure;
    }
}
