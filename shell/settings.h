// The user's settings and the data panel slots, kept in kavel.cfg.
#pragma once
#include <cstdint>

#include "shell/fixed_text.h"

struct ColourRepresentation {
    int8_t redLo, redHi, greenLo, greenHi, blueLo, blueHi, intensityBit;  // -1 off
};

struct SettingsBlock {
    uint32_t colours[19];
    uint8_t defaultEditor;
    uint8_t seekBase;
    FixedText<16> charsetFile;
    uint8_t softenedFont;
    uint8_t blankGlyphs;
    uint64_t seekOffset;
    uint32_t mapWidth;
    uint8_t mapCellBytes;
    ColourRepresentation mapRepresentations[3];  // for 1-, 2- and 4-byte cells
    uint8_t mapZoom;
};

struct PanelSlot {
    FixedText<16> name;
    FixedText<1> kind;   // I, F, U, D
    FixedText<1> radix;  // B, O, D, H
    uint8_t size;
    uint8_t bigEndian;
    uint8_t isSigned;
};

constexpr int kSettingsBlockBytes = 132;
constexpr int kPanelSlotBytes = 24;
constexpr int kMaxPanelSlots = 8;
constexpr int kConfigFileBytes = 334;

extern SettingsBlock settings;
extern PanelSlot panelSlots[kMaxPanelSlots];  // slot n is panelSlots[n - 1]
extern uint8_t panelSlotCount;
extern ColourRepresentation mapRepresentation;
extern uint8_t mapChannel;

void SetDefaultSettings();
void LoadSettings();
void SaveSettings();

ColourRepresentation RepresentationPreset(uint8_t cellBytes);
// A character set name that stays inside the program directory.
bool CharsetNameUsable(const std::string& name);

// The stored forms, byte for byte.
void EncodeSettingsBlock(const SettingsBlock& block, uint8_t* out);
void DecodeSettingsBlock(const uint8_t* in, SettingsBlock& block);
void EncodePanelSlot(const PanelSlot& slot, uint8_t* out);
void DecodePanelSlot(const uint8_t* in, PanelSlot& slot);
