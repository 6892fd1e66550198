/*
 * Draws the licence and about boxes, which share one routine and differ in their text, button
 * caption and button position. The routine reads the icon file, paints the box under a frame lock,
 * then blocks until the button, Enter or ESC closes it and the mouse is let go. A missing or unfit
 * icon file shows as a black square.
 */
#include "shell/info_boxes.h"

#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"

namespace {

constexpr uint32_t kPlatformColour = 0xFF80C880;
constexpr uint32_t kVerseColour = kUiDim;
constexpr int kIconSide = 150;
constexpr int kIconX = 400, kIconY = 48;
constexpr int kTgaHeader = 18;

const std::vector<std::string> kLicenceLines = {
    "This program is free software under",
    "the MIT licence. You may use, copy,",
    "change and pass it on, keeping the",
    "copyright and licence notice with it.",
    "There is no warranty of any kind.",
};

const std::vector<std::string> kVerse = {
    "\xDE To curious minds that wander in",
    "the code, and take each byte apart",
    "to see how all the pieces fit:",
    "this tool was made for you.\xDF",
};

std::string PlatformLine() {
    std::string platform = PlatformName();
    return platform == "Windows" ? "You are running the Windows port" : "For " + platform;
}

// kicon.tga: 150x150 pixels of blue, green, red after an 18-byte header, top row first.
// A file of another size draws as black, and so do the pixels a short file lacks.
ImageBuffer ReadProgramIcon() {
    ImageBuffer icon = CreateImage(kIconSide, kIconSide);
    std::vector<uint8_t> bytes(static_cast<size_t>(kIconSide) * kIconSide * 3, 0);
    if (FileOpen(kShortOpenFile, programDir + "kicon.tga", FileMode::ReadOnly) == 0) {
        uint8_t header[kTgaHeader] = {};
        size_t got = 0;
        // The length test comes first, so the size bytes count only when the whole header was
        // read. They are stored low byte first: 150 is the bytes 150, 0.
        bool ok = FileRead(kShortOpenFile, 1, header, sizeof header, &got) == 0 && got == sizeof header &&
                  (header[12] | header[13] << 8) == kIconSide && (header[14] | header[15] << 8) == kIconSide &&
                  header[16] == 24;
        if (ok) FileRead(kShortOpenFile, kTgaHeader + 1, bytes.data(), bytes.size(), &got);
        FileClose(kShortOpenFile);
    }
    for (size_t i = 0; i < icon.pixels.size(); i++) {
        const uint8_t* p = &bytes[3 * i];
        // Three file bytes become one opaque pixel: 10 20 30 in hexadecimal gives 0xFF302010.
        icon.pixels[i] = 0xFF000000u | static_cast<uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    }
    return icon;
}

void ShowInfoBox(const std::vector<std::string>& lines, const std::string& caption, uint16_t buttonX) {
    // The hot keys and menus reach this from a view that may have the editor font selected.
    UiFontScope uiFont;
    // The file is read before the frame lock is taken, so the lock is not held during disk access.
    ImageBuffer icon = ReadProgramIcon();
    {
        FrameLock lock;
        DrawDialogFrame(500, 220);
        SetTextColours(kUiWhite, kUiFace);
        DrawText(92, 48, "Kavel File Analyser v0.4");
        DrawText(92, 228, "Copyright (c) the Kavel developers");
        SetTextColours(kPlatformColour, kUiFace);
        DrawText(92, 64, PlatformLine());
        SetTextColours(kVerseColour, kUiFace);
        // Lines after the first are set in by 8 pixels. Five lines run from y = 112 to y = 176.
        for (size_t i = 0; i < lines.size(); i++)
            DrawText(i == 0 ? 92 : 100, static_cast<uint16_t>(112 + 16 * i), lines[i]);
        DrawImage(icon, kIconX, kIconY);
    }

    DialogButtons buttons;
    AddButton(buttonX, 210, caption, 1);
    for (;;) {
        IdleWait();
        if (PollButtons() == 1) break;
        std::string key = ReadKey();
        if (key == kKeyEnter || key == kKeyEscape) break;
    }
    // The press that hit the button must be over before the view behind reads the mouse, or it
    // could act there too.
    WaitForButtonRelease();
}

}  // namespace

void ShowLicenseBox() { ShowInfoBox(kLicenceLines, " Understood ", 436); }

void ShowAboutBox() { ShowInfoBox(kVerse, " OK ", 500); }
