// Arbitrary bytes as kavel.cfg: loading keeps every setting inside its range, and what is loaded
// survives being saved and loaded again unchanged, so a damaged file cannot stop the next start.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "shell/settings.h"
#include "tests/fuzz/program_dir.h"

namespace {

struct StoredForm {
    uint8_t block[kSettingsBlockBytes];
    uint8_t slots[kMaxPanelSlots][kPanelSlotBytes];
    uint8_t slotCount;
};

StoredForm Stored() {
    StoredForm form{};
    EncodeSettingsBlock(settings, form.block);
    for (int i = 0; i < kMaxPanelSlots; i++) EncodePanelSlot(panelSlots[i], form.slots[i]);
    form.slotCount = panelSlotCount;
    return form;
}

bool InRange() {
    const SettingsBlock& s = settings;
    return panelSlotCount <= kMaxPanelSlots && s.defaultEditor >= 1 && s.defaultEditor <= 3 &&
           s.mapZoom >= 1 && s.mapZoom <= 8 && (s.mapCellBytes == 1 || s.mapCellBytes == 2 || s.mapCellBytes == 4) &&
           s.mapWidth >= 8 && s.mapWidth <= 1048576 && s.seekOffset <= 2147483647ull &&
           CharsetNameUsable(s.charsetFile.Get());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFuzzInput("kavel.cfg", data, size);
    SetDefaultSettings();
    LoadSettings();
    if (!InRange()) std::abort();
    const StoredForm loaded = Stored();

    SaveSettings();
    SetDefaultSettings();
    LoadSettings();
    const StoredForm reloaded = Stored();
    if (std::memcmp(&loaded, &reloaded, sizeof loaded) != 0) std::abort();
    return 0;
}
