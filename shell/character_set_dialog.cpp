#include <algorithm>
#include <string>
#include <vector>

#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/settings_dialogs.h"
#include "shell/text_drawing.h"

namespace {

constexpr size_t kMaxCharacterSets = 10;
constexpr size_t kCharsetNameChars = 16;
constexpr uint64_t kDescriptionAt = 4;
constexpr size_t kDescriptionBytes = 28;

struct CharacterSet {
    std::string name;
    std::string description;
};

// A set is offered only when choosing it leaves a setting the font loader accepts at the next start:
// the whole name fits the setting, survives its trimming, and the file holds both glyph blocks.
bool Offerable(const std::string& name) {
    if (name.size() > kCharsetNameChars || TrimBlanks(name) != name || !CharsetNameUsable(name)) return false;
    return FileLengthOf(programDir + name) >= kCharsetFileBytes;
}

// False when the file cannot be opened: a set the font loader could not read is not offered.
bool ReadDescription(const std::string& path, std::string& description) {
    int number = FreeFileNumber();
    if (number == 0 || FileOpen(number, path, FileMode::ReadOnly) != 0) return false;
    char bytes[kDescriptionBytes] = {};
    size_t got = 0;
    FileRead(number, kDescriptionAt + 1, bytes, kDescriptionBytes, &got);
    FileClose(number);
    description = TrimBlanks(std::string(bytes, strnlen(bytes, got)));
    return true;
}

// Sorted by name, so that the same directory lists alike on every platform.
std::vector<CharacterSet> ListCharacterSets() {
    std::vector<std::string> names = FileList(programDir, "*.cs");
    std::sort(names.begin(), names.end());
    std::vector<CharacterSet> sets;
    for (const std::string& name : names) {
        if (sets.size() == kMaxCharacterSets) break;
        CharacterSet set{name, ""};
        if (Offerable(name) && ReadDescription(programDir + name, set.description)) sets.push_back(set);
    }
    return sets;
}

void DrawRadio(bool on, int x, int y) { DrawIcon(on ? 2 : 1, x, y); }

}  // namespace

void RunCharacterSetDialog() {
    const FixedText<16> entrySet = settings.charsetFile;
    std::vector<CharacterSet> sets = ListCharacterSets();
    int count = static_cast<int>(sets.size());
    int top = 164 - 10 * count;
    DrawToolHeader("EDITOR CHARACTER SET");
    {
        FrameLock lock;
        SetTextColours(kUiLabel, kUiFace);
        for (int i = 0; i < count; i++) DrawText(54, static_cast<uint16_t>(top + 20 * i), sets[i].description);
        DrawText(374, 114, "Regular font");
        DrawText(374, 134, "Softened font");
        DrawText(374, 174, "All chars different");
        DrawText(374, 194, "Null, space and nbsp = blank");
    }
    DialogButtons buttons;
    AddButton(536, 232, "  OK  ", 1);

    bool redraw = true;
    // The menu's choosing press can still be down over the font options, which lie under the Settings menu.
    bool latch = true;
    for (;;) {
        IdleWait();
        if (redraw) {
            std::string chosen = TrimBlanks(settings.charsetFile.Get());
            {
                FrameLock lock;
                for (int i = 1; i <= count; i++) DrawRadio(sets[i - 1].name == chosen, 32, top + 20 * i - 22);
                DrawRadio(settings.softenedFont == 0, 352, 112);
                DrawRadio(settings.softenedFont != 0, 352, 132);
                DrawRadio(settings.blankGlyphs == 0, 352, 172);
                DrawRadio(settings.blankGlyphs != 0, 352, 192);
            }
            redraw = false;
        }
        if (PollButtons() != 0) break;
        if (!ReadKey().empty()) break;
        MouseState m = ReadMouse();
        if (m.buttons == 0) latch = false;
        if (m.buttons != 1 || latch) continue;
        if (m.x >= 32 && m.x <= 49 && m.y >= top && m.y < top + 20 * count) {
            settings.charsetFile.Set(sets[(m.y - top) / 20].name);
        } else if (m.x >= 352 && m.x <= 369 && m.y >= 112 && m.y <= 151) {
            settings.softenedFont = m.y <= 131 ? 0 : 255;
        } else if (m.x >= 352 && m.x <= 369 && m.y >= 172 && m.y <= 211) {
            settings.blankGlyphs = m.y <= 191 ? 0 : 255;
        } else {
            continue;
        }
        redraw = true;
        latch = true;
    }
    // A set that vanished or shrank meanwhile would stop the next start: the one in use stays chosen.
    if (!LoadEditorFont() && settings.charsetFile.Get() != entrySet.Get()) {
        settings.charsetFile = entrySet;
        LoadEditorFont();
    }
}
