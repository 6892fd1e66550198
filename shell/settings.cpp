/*
 * Holds the user's settings and the data panel slots in memory and carries them to and from a
 * fixed 334-byte kavel.cfg: a 6-byte head, eight 24-byte slot records, a 4-byte marker and a
 * 132-byte settings block. The Encode and Decode functions fix the byte layout, and the range
 * checks are applied after decoding. LoadSettings leaves untouched whatever it cannot read, so
 * SetDefaultSettings has to run before it. SaveSettings writes the whole image from the shared
 * globals.
 */
#include "shell/settings.h"

#include <cstring>

#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/little_endian.h"

SettingsBlock settings;
PanelSlot panelSlots[kMaxPanelSlots];
uint8_t panelSlotCount = 0;
ColourRepresentation mapRepresentation;
uint8_t mapChannel = 0;

namespace {

constexpr uint32_t kDefaultColours[19] = {
    0xFF00C8C8, 0xFF000064, 0xFFC8C800, 0xFF640000, 0x00000000, 0xFFA0A0A0, 0xFFFFA028,
    0x00000000, 0xFF202020, 0xFFC8C8C8, 0xFFFFFFFF, 0xFF000000, 0xFF008000, 0xFF00C800,
    0xFFC80000, 0xFFC84010, 0xFFC88020, 0xFF00C800, 0xFF000000};

// Inclusive bit ranges for 1-, 2- and 4-byte cells. The 2-byte preset gives red bits 0 to 4, green
// 5 to 10 and blue 11 to 15; the 4-byte one leaves bits 24 to 31 unused.
constexpr ColourRepresentation kPresets[3] = {
    {0, 2, 3, 5, 6, 7, -1}, {0, 4, 5, 10, 11, 15, -1}, {0, 7, 8, 15, 16, 23, -1}};

struct DefaultSlot {
    const char* name;
    char radix;
    uint8_t size;
    bool isSigned;
};
constexpr DefaultSlot kDefaultSlots[kMaxPanelSlots] = {
    {"UByte", 'D', 1, false}, {"UByte (H)", 'H', 1, false}, {"UByte (B)", 'B', 1, false},
    {"UWord", 'D', 2, false}, {"Word", 'D', 2, true},       {"UDWord", 'D', 4, false},
    {"DWord", 'D', 4, true},  {"UQWord", 'D', 8, false}};

// The index must be 0 to 7. A signed type is stored as 255, not 1: index 4 gives "Word" with size
// 2 and isSigned 255.
PanelSlot DefaultPanelSlot(int index) {
    PanelSlot slot{};
    slot.name.Set(kDefaultSlots[index].name);
    slot.kind.Set("I");
    slot.radix.Set(std::string(1, kDefaultSlots[index].radix));
    slot.size = kDefaultSlots[index].size;
    slot.bigEndian = 0;
    slot.isSigned = kDefaultSlots[index].isSigned ? 255 : 0;
    return slot;
}

SettingsBlock DefaultSettingsBlock() {
    SettingsBlock block{};
    std::memcpy(block.colours, kDefaultColours, sizeof block.colours);
    block.defaultEditor = 1;
    block.seekBase = 0;
    block.charsetFile.Set("cp437.cs");
    block.softenedFont = 1;
    block.blankGlyphs = 255;
    block.seekOffset = 0;
    block.mapWidth = 128;
    block.mapCellBytes = 1;
    for (int i = 0; i < 3; i++) block.mapRepresentations[i] = kPresets[i];
    block.mapZoom = 4;
    return block;
}

// Takes N + 1 bytes from p and forces the last to zero, so a damaged file without a terminator
// cannot make the text run past its field.
template <size_t N>
void GetFixed(const uint8_t* p, FixedText<N>& text) {
    std::memcpy(text.bytes, p, N + 1);
    text.bytes[N] = 0;
}

// Tests each bound by itself: for 8-bit cells -1 to 7 pass and 8 fails.
bool ValidRepresentation(const ColourRepresentation& r, int cellBits) {
    for (int8_t v : {r.redLo, r.redHi, r.greenLo, r.greenHi, r.blueLo, r.blueHi, r.intensityBit})
        if (v < -1 || v >= cellBits) return false;
    return true;
}

// The allowed sizes depend on the kind: 6 bytes pass for "F" but not for "I".
bool ValidPanelSlot(const PanelSlot& slot) {
    std::string kind = slot.kind.Get(), radix = slot.radix.Get();
    if (radix.size() != 1 || std::string("BODH").find(radix[0]) == std::string::npos) return false;
    if (kind == "I") return slot.size == 1 || slot.size == 2 || slot.size == 4 || slot.size == 8;
    if (kind == "F") return slot.size == 4 || slot.size == 6 || slot.size == 8;
    if (kind == "U") return slot.size == 1 || slot.size == 2 || slot.size == 4;
    if (kind == "D") return slot.size == 4;
    return false;
}

// kavel.cfg is outside input: a setting out of its range goes back to its default,
// so that a damaged file can never stop the program from starting.
void RepairSettings(SettingsBlock& block) {
    const SettingsBlock defaults = DefaultSettingsBlock();
    if (block.defaultEditor < 1 || block.defaultEditor > 3) block.defaultEditor = defaults.defaultEditor;
    if (!CharsetNameUsable(block.charsetFile.Get())) block.charsetFile = defaults.charsetFile;
    if (block.seekOffset > 2147483647ull) block.seekOffset = defaults.seekOffset;
    if (block.mapWidth < 8 || block.mapWidth > 1048576) block.mapWidth = defaults.mapWidth;
    if (block.mapCellBytes != 1 && block.mapCellBytes != 2 && block.mapCellBytes != 4)
        block.mapCellBytes = defaults.mapCellBytes;
    // 8 << i gives 8, 16 and 32 bits, the widths of the 1-, 2- and 4-byte cells; one bad entry
    // leaves the other two alone.
    for (int i = 0; i < 3; i++)
        if (!ValidRepresentation(block.mapRepresentations[i], 8 << i)) block.mapRepresentations[i] = kPresets[i];
    if (block.mapZoom < 1 || block.mapZoom > 8) block.mapZoom = defaults.mapZoom;
}

}  // namespace

bool CharsetNameUsable(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos;
}

// A size other than 2 or 4 gets the 1-byte preset.
ColourRepresentation RepresentationPreset(uint8_t cellBytes) {
    return kPresets[cellBytes == 4 ? 2 : cellBytes == 2 ? 1 : 0];
}

// Needs 132 bytes at out. Fields go to fixed offsets one at a time, so struct padding never
// reaches the file: the colours fill 0 to 75, the name 78 to 94, the offset 97 to 104. A changed
// offset must change in DecodeSettingsBlock too.
void EncodeSettingsBlock(const SettingsBlock& block, uint8_t* out) {
    for (int i = 0; i < 19; i++) PutLE(out + 4 * i, block.colours[i], 4);
    out[76] = block.defaultEditor;
    out[77] = block.seekBase;
    std::memcpy(out + 78, block.charsetFile.bytes, 17);
    out[95] = block.softenedFont;
    out[96] = block.blankGlyphs;
    PutLE(out + 97, block.seekOffset, 8);
    PutLE(out + 105, block.mapWidth, 4);
    out[109] = block.mapCellBytes;
    for (int i = 0; i < 3; i++) std::memcpy(out + 110 + 7 * i, &block.mapRepresentations[i], 7);
    out[131] = block.mapZoom;
}

// Takes the bytes as they are, which is why LoadSettings calls RepairSettings straight afterwards.
void DecodeSettingsBlock(const uint8_t* in, SettingsBlock& block) {
    for (int i = 0; i < 19; i++) block.colours[i] = static_cast<uint32_t>(GetLE(in + 4 * i, 4));
    block.defaultEditor = in[76];
    block.seekBase = in[77];
    GetFixed(in + 78, block.charsetFile);
    block.softenedFont = in[95];
    block.blankGlyphs = in[96];
    block.seekOffset = GetLE(in + 97, 8);
    block.mapWidth = static_cast<uint32_t>(GetLE(in + 105, 4));
    block.mapCellBytes = in[109];
    for (int i = 0; i < 3; i++) std::memcpy(&block.mapRepresentations[i], in + 110 + 7 * i, 7);
    block.mapZoom = in[131];
}

// The record is 17 + 2 + 2 text bytes, terminators included, and three single bytes: 24 in all.
void EncodePanelSlot(const PanelSlot& slot, uint8_t* out) {
    std::memcpy(out, slot.name.bytes, 17);
    std::memcpy(out + 17, slot.kind.bytes, 2);
    std::memcpy(out + 19, slot.radix.bytes, 2);
    out[21] = slot.size;
    out[22] = slot.bigEndian;
    out[23] = slot.isSigned;
}

void DecodePanelSlot(const uint8_t* in, PanelSlot& slot) {
    GetFixed(in, slot.name);
    GetFixed(in + 17, slot.kind);
    GetFixed(in + 19, slot.radix);
    slot.size = in[21];
    slot.bigEndian = in[22];
    slot.isSigned = in[23];
}

void SetDefaultSettings() {
    settings = DefaultSettingsBlock();
    for (int i = 0; i < kMaxPanelSlots; i++) panelSlots[i] = DefaultPanelSlot(i);
    panelSlotCount = kMaxPanelSlots;
    mapRepresentation = kPresets[0];
    mapChannel = 0;
}

void LoadSettings() {
    if (FileOpen(kShortOpenFile, programDir + "kavel.cfg", FileMode::ReadOnly) != 0) return;
    uint8_t head[6];
    size_t got = 0;
    // FileRead counts positions from 1, and 0 goes on from where the last read ended.
    FileRead(kShortOpenFile, 1, head, 6, &got);
    if (got < 6 || std::memcmp(head, "KCFG\x01", 5) != 0) {
        FileClose(kShortOpenFile);
        return;
    }
    // The table holds 8 slots; a larger count is taken as 8.
    panelSlotCount = head[5] > kMaxPanelSlots ? kMaxPanelSlots : head[5];
    for (int i = 0; i < panelSlotCount; i++) {
        uint8_t record[kPanelSlotBytes];
        FileRead(kShortOpenFile, 0, record, kPanelSlotBytes, &got);
        // A short record ends the loop; this slot and those after it keep the values they had.
        if (got < kPanelSlotBytes) break;
        DecodePanelSlot(record, panelSlots[i]);
        if (!ValidPanelSlot(panelSlots[i])) panelSlots[i] = DefaultPanelSlot(i);
    }
    // The marker and the block have fixed places after all 8 records, as the file is written:
    // read after only the counted slots, a file with fewer than 8 would lose its settings at
    // every start.
    uint8_t marker[4];
    FileRead(kShortOpenFile, 1 + 6 + kPanelSlotBytes * kMaxPanelSlots, marker, 4, &got);
    if (got == 4 && std::memcmp(marker, "eodt", 4) == 0) {
        uint8_t block[kSettingsBlockBytes];
        FileRead(kShortOpenFile, 0, block, kSettingsBlockBytes, &got);
        // Only a whole block is decoded, so a file cut short keeps the earlier settings.
        if (got == kSettingsBlockBytes) {
            DecodeSettingsBlock(block, settings);
            RepairSettings(settings);
        }
    }
    FileClose(kShortOpenFile);
    mapRepresentation = RepresentationPreset(settings.mapCellBytes);
}

void SaveSettings() {
    uint8_t file[kConfigFileBytes] = {'K', 'C', 'F', 'G', 1, panelSlotCount};
    // All 8 slots are written whatever the count, which keeps the marker at 6 + 8 * 24 = 198 and
    // the block at 202.
    for (int i = 0; i < kMaxPanelSlots; i++) EncodePanelSlot(panelSlots[i], file + 6 + kPanelSlotBytes * i);
    std::memcpy(file + 198, "eodt", 4);
    EncodeSettingsBlock(settings, file + 202);
    // Written over the old file without shortening it; a failure here is not reported.
    if (FileOpen(kShortOpenFile, programDir + "kavel.cfg", FileMode::Either) != 0) return;
    FileWrite(kShortOpenFile, 1, file, kConfigFileBytes);
    FileClose(kShortOpenFile);
}
