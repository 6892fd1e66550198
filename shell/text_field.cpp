#include "shell/text_field.h"

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/text_drawing.h"

namespace {

constexpr char kLeftMarker = 17;
constexpr char kRightMarker = 16;
constexpr char kClickKey = static_cast<char>(254);
constexpr uint32_t kBarShown = 0xFFC8FAC8;
constexpr uint32_t kBarHidden = 0xFF004000;
constexpr double kBlinkSeconds = 0.3;

void DrawBar(uint16_t x, uint16_t y, int column, bool shown) {
    int bx = x + 8 * column;
    DrawLine(bx, y, bx, y + 15, shown ? kBarShown : kBarHidden);
}

}  // namespace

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
        cells = kLeftMarker + (from < text.size() ? text.substr(from, static_cast<size_t>(visible - 1)) : "");
    }
    cells.resize(static_cast<size_t>(visible), ' ');
    return cells;
}

TextFieldModel StartTextField(const std::string& text, int16_t cursor, uint16_t visible, uint16_t maxLength) {
    TextFieldModel field{text, cursor, 0, visible, maxLength};
    const int16_t length = static_cast<int16_t>(text.size());
    if (field.cursor > length) field.cursor = length;
    if (field.cursor < 0) field.cursor = 0;
    field.scroll = field.cursor < visible ? 0 : field.cursor - visible + 1;
    return field;
}

bool TextFieldKey(TextFieldModel& f, const std::string& key) {
    const int16_t length = static_cast<int16_t>(f.text.size());
    if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
        if (length < f.maxLength) {
            f.text.insert(static_cast<size_t>(f.cursor), 1, key[0]);
            ++f.cursor;
            if (f.cursor - f.scroll >= f.visible) ++f.scroll;
        }
    } else if (key == kKeyBackspace) {
        if (f.cursor > 0) {
            f.text.erase(static_cast<size_t>(f.cursor - 1), 1);
            --f.cursor;
            if (f.scroll > 0 && f.cursor < f.scroll + 1) --f.scroll;
        }
    } else if (key == kKeyRight) {
        if (f.cursor < length) ++f.cursor;
        if (f.cursor - f.scroll >= f.visible) ++f.scroll;
    } else if (key == kKeyLeft) {
        if (f.cursor > 0) --f.cursor;
        if (f.scroll > 0 && f.cursor < f.scroll + 1) --f.scroll;
    } else if (key == kKeyHome) {
        f.cursor = 0;
        f.scroll = 0;
    } else if (key == kKeyEnd) {
        f.cursor = length;
        if (f.cursor >= f.visible) f.scroll = f.cursor - f.visible + 1;
    } else if (key == kKeyDelete) {
        if (f.cursor < length) f.text.erase(static_cast<size_t>(f.cursor), 1);
    } else {
        return false;
    }
    return true;
}

void TextFieldClick(TextFieldModel& field, int cell) {
    const int16_t at = static_cast<int16_t>(field.scroll + cell);
    const int16_t length = static_cast<int16_t>(field.text.size());
    field.cursor = at < length ? at : length;
}

std::string EditTextField(uint16_t x, uint16_t y, int16_t& cursor, std::string& text, uint16_t visible,
                          uint16_t maxLength, void (*besideField)()) {
    TextFieldModel field = StartTextField(text, cursor, visible, maxLength);
    cursor = field.cursor;
    MouseState start = ReadMouse();
    bool barShown = false;
    double blinkTime = ClockSeconds();
    std::string key = "\x01";  // draws the field on the first pass

    for (;;) {
        if (!key.empty()) {
            {
                FrameLock lock;
                DrawText(x, y, TextFieldWindow(field.text, field.scroll, visible));
                DrawBar(x, y, field.cursor - field.scroll, true);
            }
            barShown = true;
            blinkTime = ClockSeconds();
        }
        double now = ClockSeconds();
        if (now - blinkTime > kBlinkSeconds) {
            barShown = !barShown;
            DrawBar(x, y, field.cursor - field.scroll, barShown);
            blinkTime = now;
        }
        if (besideField != nullptr) besideField();
        if (buttonCount > 0) PollButtons();

        IdleWait();
        key = ReadKey();
        MouseState mouse = ReadMouse();
        // A key read in the same pass as a mouse change is handled first; the change still
        // differs from the start on the next pass and is reported then.
        if (key.empty()) {
            if (mouse.buttons == 1 && mouse.x >= x && mouse.x < x + 8 * visible && mouse.y >= y && mouse.y < y + 16) {
                TextFieldClick(field, (mouse.x - x) / 8);
                cursor = field.cursor;
                key = std::string(1, kClickKey);
            }
            if (mouse.buttons != start.buttons || mouse.wheel != start.wheel) key = std::string(1, kMouseChangedKey);
        }

        if (key.empty() || key[0] == kClickKey) continue;
        if (TextFieldKey(field, key)) {
            cursor = field.cursor;
            continue;
        }
        if (key != kKeyEscape) text = field.text;
        return key;
    }
}
