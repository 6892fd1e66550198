#include "console/text_field.h"

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/text_drawing.h"
#include "views/view_registry.h"

namespace {

constexpr char kLeftMarker = 17;
constexpr char kRightMarker = 16;
// Used only inside the loop: it makes the next pass redraw after a click and is not returned to
// the caller.
constexpr char kClickKey = static_cast<char>(254);
constexpr uint32_t kBarShown = 0xFFC8FAC8;
constexpr uint32_t kBarHidden = 0xFF004000;
constexpr double kBlinkSeconds = 0.3;

void DrawBar(uint16_t x, uint16_t y, int column, bool shown) {
    int bx = x + 8 * column;
    DrawLine(bx, y, bx, y + 15, shown ? kBarShown : kBarHidden);
}

}  // namespace

// Cell k stands for character scroll + k, and a marker covers the character at an edge where text
// is hidden. For "abcdefghij" in 5 cells, scroll 0 shows "abcd" and the right marker, scroll 2
// shows "def" between both markers, and scroll 6 shows the left marker, "hij" and a blank.
std::string TextFieldWindow(const std::string& text, int scroll, int visible) {
    int length = static_cast<int>(text.size());
    std::string cells;
    if (visible <= 0) return cells;
    if (scroll <= 0) {
        if (length <= visible) cells = text;
        else cells = text.substr(0, static_cast<size_t>(visible - 1)) + kRightMarker;
    } else if (length - scroll > visible) {
        cells = kLeftMarker + text.substr(static_cast<size_t>(scroll + 1), static_cast<size_t>(visible - 2)) +
                kRightMarker;
    } else {
        size_t from = static_cast<size_t>(scroll + 1);
        // In a field one cell wide, scroll can equal the text length, which puts `from` past the
        // end, where substr would throw.
        cells = kLeftMarker + (from < text.size() ? text.substr(from, static_cast<size_t>(visible - 1)) : "");
    }
    // Padding to the full width paints over what a longer text left on screen.
    cells.resize(static_cast<size_t>(visible), ' ');
    return cells;
}

std::string EditTextField(uint16_t x, uint16_t y, int16_t& cursor, std::string& text, uint16_t visible,
                          uint16_t maxLength) {
    std::string copy = text;
    auto length = [&copy] { return static_cast<int16_t>(copy.size()); };
    if (cursor > length()) cursor = length();
    if (cursor < 0) cursor = 0;
    MouseState start = ReadMouse();
    int scroll = cursor < visible ? 0 : cursor - visible + 1;
    bool barShown = false;
    double blinkTime = ClockSeconds();
    std::string key = "\x01";  // draws the field on the first pass

    for (;;) {
        if (!key.empty()) {
            {
                FrameLock lock;
                DrawText(x, y, TextFieldWindow(copy, scroll, visible));
                DrawBar(x, y, cursor - scroll, true);
            }
            barShown = true;
            blinkTime = ClockSeconds();
        }
        double now = ClockSeconds();
        if (now - blinkTime > kBlinkSeconds) {
            barShown = !barShown;
            DrawBar(x, y, cursor - scroll, barShown);
            blinkTime = now;
        }
        BlinkViewCursor();
        if (buttonCount > 0) PollButtons();

        IdleWait();
        key = ReadKey();
        MouseState mouse = ReadMouse();
        // A key read in the same pass as a mouse change is handled first; the change still
        // differs from the start on the next pass and is reported then.
        if (key.empty()) {
            if (mouse.buttons == 1 && mouse.x >= x && mouse.x < x + 8 * visible && mouse.y >= y && mouse.y < y + 16) {
                int16_t at = static_cast<int16_t>(scroll + (mouse.x - x) / 8);
                cursor = at < length() ? at : length();
                key = std::string(1, kClickKey);
            }
            if (mouse.buttons != start.buttons || mouse.wheel != start.wheel) key = std::string(1, kMouseChangedKey);
        }

        if (key.empty() || key[0] == kClickKey) continue;
        if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
            if (length() < maxLength) {
                copy.insert(static_cast<size_t>(cursor), 1, key[0]);
                ++cursor;
                if (cursor - scroll >= visible) ++scroll;
            }
        } else if (key == kKeyBackspace) {
            if (cursor > 0) {
                copy.erase(static_cast<size_t>(cursor - 1), 1);
                --cursor;
                if (scroll > 0 && cursor < scroll + 1) --scroll;
            }
        } else if (key == kKeyRight) {
            if (cursor < length()) ++cursor;
            if (cursor - scroll >= visible) ++scroll;
        } else if (key == kKeyLeft) {
            if (cursor > 0) --cursor;
            if (scroll > 0 && cursor < scroll + 1) --scroll;
        } else if (key == kKeyHome) {
            cursor = 0;
            scroll = 0;
        } else if (key == kKeyEnd) {
            cursor = length();
            if (cursor >= visible) scroll = cursor - visible + 1;
        } else if (key == kKeyDelete) {
            if (cursor < length()) copy.erase(static_cast<size_t>(cursor), 1);
        } else if (key == kKeyEscape) {
            return key;
        } else {
            text = copy;
            return key;
        }
    }
}
