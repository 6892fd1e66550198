#include "shell/menu_bar.h"

#include <string>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/menu_table.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"

namespace {

constexpr uint32_t kMenuFill = kUiFace;
constexpr uint32_t kMenuText = kUiText;
constexpr uint32_t kShortcutText = kUiLight;
constexpr uint32_t kMenuDark = kUiDarkest;

// One 8-pixel cell per character plus a blank cell on each side: "Data" takes 8 * 4 + 16 = 48
// pixels, so from titleX 24 it answers to x = 24 to 71.
int TitleWidth(const Menu& menu) { return 8 * static_cast<int>(menu.title.size()) + 16; }

uint8_t TitleUnder(int64_t mx, int64_t my) {
    if (mx < 0 || mx > kScreenWidth - 1 || my < 0 || my > 15) return 0;
    for (int m = 1; m <= menuCount; m++) {
        const Menu& menu = menuTable[m - 1];
        if (menu.titleX <= mx && mx < menu.titleX + TitleWidth(menu)) return static_cast<uint8_t>(m);
    }
    return 0;
}

void DrawTitle(uint8_t m, uint32_t fg, uint32_t bg) {
    const Menu& menu = menuTable[m - 1];
    SetTextColours(fg, bg);
    DrawText(menu.titleX, 0, " " + menu.title + " ");
}

struct MenuGeometry {
    int x, width, height;       // height: 20 per item plus one
    int captionCells, shortcutCells;
};

MenuGeometry GeometryOf(const Menu& menu) {
    MenuGeometry g{};
    for (int i = 0; i < menu.itemCount; i++) {
        const MenuItem& item = menu.items[i];
        if (item.shortcutKind != 0) g.shortcutCells = 3;
        if (static_cast<int>(item.caption.size()) > g.captionCells) g.captionCells = static_cast<int>(item.caption.size());
    }
    // The longest caption of the Data menu has 25 characters and some of its items have shortcuts,
    // so it is 8 * (25 + 3) + 32 = 256 pixels wide.
    g.width = 8 * (g.captionCells + g.shortcutCells) + 32;
    g.height = 20 * (menu.itemCount + 1);
    g.x = menu.titleX - 8;
    // A menu that would run past the right edge moves left until its last column is the screen's
    // last.
    if (g.x + g.width > kScreenWidth - 1) g.x = kScreenWidth - g.width;
    return g;
}

void DrawMenuBody(const Menu& menu, const MenuGeometry& g) {
    int right = g.x + g.width - 1, bottom = g.height + 23;
    FrameLock lock;
    FillRect(g.x, 16, right, bottom, kMenuFill);
    DrawLine(g.x, 16, g.x, bottom, kMenuDark);
    DrawLine(right, 16, right, bottom, kUiLight);
    DrawLine(g.x + 1, bottom, right, bottom, kMenuDark);
    for (int i = 1; i <= menu.itemCount; i++) {
        const MenuItem& item = menu.items[i - 1];
        if (item.command == 0) {
            DrawLine(g.x + 16, 20 * i + 17, g.x + g.width - 16, 20 * i + 17, kMenuDark);
            DrawLine(g.x + 16, 20 * i + 18, g.x + g.width - 16, 20 * i + 18, kUiDim);
            continue;
        }
        uint16_t y = static_cast<uint16_t>(20 * i + 8);
        SetTextColours(kMenuText, kMenuFill);
        DrawText(static_cast<uint16_t>(g.x + 16), y, item.caption);
        if (item.shortcutKind != 0) {
            SetTextColours(kShortcutText, kMenuFill);
            DrawText(static_cast<uint16_t>(g.x + g.width - 32), y, ShortcutText(item));
        }
    }
}

// Redraws one command item, plain or highlighted; separators stay as they are.
void DrawItem(const Menu& menu, const MenuGeometry& g, int i, bool highlighted) {
    if (i == 0) return;
    const MenuItem& item = menu.items[i - 1];
    if (item.command == 0) return;
    uint32_t bg = highlighted ? settings.colours[kSelectedOptionBackground] : kMenuFill;
    uint16_t y = static_cast<uint16_t>(20 * i + 8);
    std::string padded = " " + item.caption;
    padded.resize(1 + g.captionCells, ' ');
    padded += std::string(g.shortcutCells + 1, ' ');
    FrameLock lock;
    SetTextColours(kMenuText, bg);
    DrawText(static_cast<uint16_t>(g.x + 8), y, padded);
    if (g.shortcutCells == 3 && item.shortcutKind != 0) {
        SetTextColours(highlighted ? settings.colours[kMenuShortcutForeground] : kShortcutText, bg);
        DrawText(static_cast<uint16_t>(g.x + g.width - 32), y, ShortcutText(item) + " ");
    }
}

// The item zone: the rows of the items, across the menu's width.
int ItemUnder(const Menu& menu, const MenuGeometry& g, const MouseState& mouse) {
    if (mouse.x < g.x || mouse.x >= g.x + g.width) return 0;
    if (mouse.y <= 23 || mouse.y >= 20 * menu.itemCount + 24) return 0;
    // Item i owns the 20 rows from y = 20 * i + 4: y = 24 to 43 give 1, y = 44 gives 2. A
    // separator counts as an item here.
    return (mouse.y - 24) / 20 + 1;
}

}  // namespace

uint8_t RunPullDownMenu(uint8_t m) {
    if (m < 1 || m > menuCount) return 0;
    const Menu& menu = menuTable[m - 1];
    MenuGeometry g = GeometryOf(menu);
    ImageBuffer saved = CreateImage(g.width, g.height + 16);
    CopyScreenToImage(saved, g.x, 16);
    DrawMenuBody(menu, g);

    int shown = 0;
    bool released = false;
    uint8_t code = 0;
    for (;;) {
        IdleWait();
        // ESC closes the menu: with only the mouse heard, a menu left open would hold the program
        // with no key to get out.
        if (ReadKey() == kKeyEscape) break;
        MouseState mouse = ReadMouse();
        int item = ItemUnder(menu, g, mouse);
        if (item != shown) {
            DrawItem(menu, g, shown, false);
            DrawItem(menu, g, item, true);
            shown = item;
        }
        // Opened with the button down: its release over an item chooses it; released elsewhere,
        // the menu waits for the next press, which chooses or closes.
        if (!released) {
            if (mouse.buttons != 0) continue;
            released = true;
            if (item == 0) continue;
        } else if (mouse.buttons == 0) {
            continue;
        }
        if (item != 0) code = menu.items[item - 1].command;
        break;
    }
    {
        FrameLock lock;
        DrawImage(saved, g.x, 16);
    }
    return code;
}

uint8_t HandleMenuBar(int64_t mx, int64_t my, int64_t buttons, MenuCommandRunner runCommand) {
    UiFontScope uiFont;
    uint8_t h = TitleUnder(mx, my);
    if (h != menuHighlight) {
        {
            FrameLock lock;
            if (menuHighlight != 0) DrawTitle(menuHighlight, settings.colours[kMenuForeground], settings.colours[kMenuBackground]);
            if (h != 0) DrawTitle(h, settings.colours[kSelectedMenuForeground], settings.colours[kSelectedMenuBackground]);
        }
        menuHighlight = h;
        return 0;
    }
    if (buttons != 1 || menuHighlight == 0) return 0;
    uint8_t code = RunPullDownMenu(menuHighlight);
    return runCommand(code) ? 254 : 0;
}
