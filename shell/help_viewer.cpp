/*
 * Loads one section of the help file and draws it as pages of 13 text lines, turning the markup
 * bytes within them into colours, underlines and links. A topic load resets the markup and the
 * scroll position; the page redraw it ends in rebuilds the link table with the screen positions
 * that later clicks are tested against. The main loop turns keys, wheel turns and clicks into
 * scrolling, link following and going back, which lead to such a load or redraw.
 */
#include "shell/help_viewer.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/text_drawing.h"

namespace {

constexpr uint8_t kMarkupByte = 31;
constexpr int kTextLeft = 24, kTextRight = 623, kTextTop = 48, kTextBottom = 255;
constexpr int kBarLeft = 626, kBarRight = 630, kBarHeight = 208;
constexpr uint32_t kIconBox = kUiFace, kTrough = kUiFace, kThumb = kUiLight;
constexpr uint32_t kFrameLight = kUiLight, kFrameDark = kUiDarkest;
constexpr int kIconHome = 12, kIconHomeShown = 13, kIconBack = 14, kIconBackPressed = 15;
constexpr double kBackPressedSeconds = 0.4;
// "  HELP : title  " stays inside the header's stripes.
constexpr size_t kMaxHeaderText = 72;

// Rounds to the nearest whole number and sends an exact half to the even neighbour: 5/2 gives 2,
// 7/2 gives 4. It expects num not negative and den above zero.
int RoundHalfEven(int num, int den) {
    int q = num / den, r = num % den;
    if (2 * r > den || (2 * r == den && (q & 1))) q++;
    return q;
}

// The size counts the marker and code bytes, then the data: four colour bytes for 1 and 2, a
// two-byte section number for 27.
size_t MarkupSize(uint8_t code) {
    switch (code) {
    case 1:
    case 2: return 6;
    case 27: return 4;
    default: return 2;
    }
}

// The lowest byte comes first: 10 20 30 00 in hexadecimal gives 0x00302010 before kUiBlack is
// merged in. The data must hold at least four bytes, which RenderHelpLine makes sure of.
uint32_t ColourAt(std::string_view data) {
    uint32_t c = 0;
    for (int i = 3; i >= 0; i--) c = c << 8 | static_cast<uint8_t>(data[i]);
    return c | kUiBlack;
}

void UseMarkupColours(const HelpMarkup& m) { SetTextColours(m.foreground, m.background); }

// Transparent text that keeps to the text area: a link's shadow reaches one pixel
// further right and down than its cells.
void DrawBuiltinTextInArea(int x, int y, std::string_view s, uint32_t colour) {
    int right = x + 8 * static_cast<int>(s.size()) - 1, bottom = y + 15;
    // Pixels past the area's right or bottom edge are saved before the text is drawn and put back
    // after it. For a link whose last cell is 616 to 623, the shadow drawn at x + 2 reaches 625,
    // so columns 624 and 625 are restored.
    std::vector<std::pair<int, uint32_t>> kept;
    for (int py = y; py <= bottom; py++)
        for (int px = x; px <= right; px++)
            if (px > kTextRight || py > kTextBottom) kept.emplace_back(py * kScreenWidth + px, ReadPixel(px, py));
    DrawBuiltinText(x, y, std::string(s), colour);
    for (const auto& [at, c] : kept) PlotPixel(at % kScreenWidth, at / kScreenWidth, c);
}

void DrawSegment(HelpViewerState& v, std::string_view s, int& x, int y) {
    int room = x <= kTextRight ? (kTextRight + 1 - x) / 8 : 0;
    int n = std::min(static_cast<int>(s.size()), room);
    const HelpMarkup& m = v.markup;
    if (n > 0) {
        std::string_view shown = s.substr(0, static_cast<size_t>(n));
        if (!m.box) {
            DrawText(static_cast<uint16_t>(x), static_cast<uint16_t>(y), std::string(shown));
        } else {
            FillRect(x, y, x + 8 * n - 1, y + 15, m.background);
            if (m.linkStyle) {
                DrawBuiltinTextInArea(x + 2, y + 1, shown, kUiBlack);
                DrawLine(x + 1, y + 15, std::min(x + 8 * n, kTextRight), y + 15, kUiBlack);
            }
            DrawBuiltinTextInArea(x, y, shown, m.foreground);
        }
        if (m.underline) DrawLine(x, y + 14, x + 8 * n - 1, y + 14, m.foreground);
    }
    // x moves on by the full length even when the text was cut, so whatever follows on the line
    // finds no room instead of being drawn over the cut.
    x += 8 * static_cast<int>(s.size());
}

// x is the first pixel after the link, so the link ends at x - 1 but never beyond the text area.
// With no link open the table stays untouched.
void CloseOpenLink(HelpViewerState& v, int x) {
    if (v.openLink >= 0) v.links[v.openLink].x2 = static_cast<int16_t>(std::min(x - 1, kTextRight));
    v.openLink = -1;
}

void ApplyMarkup(HelpViewerState& v, uint8_t code, std::string_view data, int x, int y) {
    HelpMarkup& m = v.markup;
    switch (code) {
    case 1: m.foreground = ColourAt(data); UseMarkupColours(m); break;
    case 2: m.background = ColourAt(data); UseMarkupColours(m); break;
    case 3:
        m.foreground = kHelpForeground;
        m.background = kHelpBackground;
        UseMarkupColours(m);
        break;
    case 4: m.underline = true; break;
    case 5: m.underline = false; break;
    case 6: m.box = true; break;
    case 7: m.box = false; break;
    case 27: {
        // A link start closes a link left open before it, so links never overlap.
        CloseOpenLink(v, x);
        int target = static_cast<int16_t>(static_cast<uint8_t>(data[0]) | static_cast<uint8_t>(data[1]) << 8);
        v.saved = m;
        m = HelpMarkup{kHelpLinkColour, kHelpBackground, true, true, true};
        // A link to no section is drawn as one but does nothing.
        if (target >= 1 && target <= v.section.sectionCount && v.linkCount < kHelpMaxLinks && x <= kTextRight) {
            v.links[v.linkCount] = HelpLink{static_cast<int16_t>(x), static_cast<int16_t>(kTextRight),
                                            static_cast<int16_t>(y), static_cast<int16_t>(target)};
            v.openLink = v.linkCount++;
        }
        UseMarkupColours(m);
        break;
    }
    case 28:
        m = v.saved;
        // The saved state can itself be a link's, when a link began inside an open one, so the
        // flag is cleared by hand. Without any link before it, saved holds the defaults of the
        // last load.
        m.linkStyle = false;
        CloseOpenLink(v, x);
        UseMarkupColours(m);
        break;
    default: break;
    }
}

void WaitForReleaseOffScrollBar() {
    for (;;) {
        MouseState m = ReadMouse();
        // On the bar's columns it returns with the button still down, so the main loop sees the
        // same press again and the thumb follows the pointer.
        if (m.buttons <= 0 || (m.x >= kBarLeft && m.x <= kBarRight)) return;
        IdleWaitIgnoringKeys();
    }
}

void PushHistory(HelpViewerState& v, const std::string& topic) {
    if (v.historyCount == kHelpHistory) {
        std::move(v.history + 1, v.history + kHelpHistory, v.history);
        v.historyCount--;
    }
    v.history[v.historyCount++] = topic;
}

void FollowLink(HelpViewerState& v, int section) {
    std::string from = v.topic;
    // A link whose section cannot be read leaves the page and the history as they are.
    if (LoadHelpTopic(v, FormatSigned(section))) PushHistory(v, from);
}

void GoBack(HelpViewerState& v) {
    if (v.historyCount == 0) return;
    std::string topic = v.history[--v.historyCount];
    // The time is set before the load, since LoadHelpTopic picks the pressed or plain icon by it.
    v.backPressedUntil = ClockSeconds() + kBackPressedSeconds;
    LoadHelpTopic(v, topic);
}

void Scroll(HelpViewerState& v, const std::string& key) {
    int first = ScrolledFirstLine(key, v.first, static_cast<int>(v.section.lines.size()));
    if (first == v.first) return;
    v.first = first;
    RedrawHelpPage(v);
}

void HandleClick(HelpViewerState& v, const MouseState& m) {
    for (int i = 0; i < v.linkCount; i++) {
        const HelpLink& l = v.links[i];
        if (m.x >= l.x1 && m.x <= l.x2 && m.y >= l.y && m.y <= l.y + 15) {
            FollowLink(v, l.section);
            // Following a link rebuilds the table this loop walks, so the search must stop here.
            return;
        }
    }
    if (m.y >= 22 && m.y <= 39) {
        if (m.x >= 16 && m.x <= 33) LoadHelpTopic(v, "home");
        else if (m.x >= 36 && m.x <= 53) GoBack(v);
        return;
    }
    if (m.x >= kBarLeft && m.x <= kBarRight && m.y >= kTextTop && m.y <= kTextBottom) {
        int first = FirstLineAtThumb(static_cast<int>(v.section.lines.size()), m.y, v.thumbHeight);
        if (first != v.first) {
            v.first = first;
            RedrawHelpPage(v);
        }
    }
}

}  // namespace

// 2704 is 13 times 208, so the thumb's share of the bar equals the page's share of the section.
// With 26 lines it is 104 pixels high, and first = 14 puts it at 13 * 208 / 26 + 48 = 152, ending
// on the bar's last row, 255.
ThumbGeometry HelpThumb(int lineCount, int first) {
    // A section without lines shows a full thumb rather than dividing by zero.
    if (lineCount <= 0) return {kBarHeight, kTextTop};
    ThumbGeometry t;
    t.height = std::min(RoundHalfEven(2704, lineCount), kBarHeight);
    t.y = RoundHalfEven((first - 1) * kBarHeight, lineCount) + kTextTop;
    return t;
}

int FirstLineAtThumb(int lineCount, int mouseY, int thumbHeight) {
    int y = std::max(mouseY - thumbHeight / 2, kTextTop);
    y = std::min(y, 256 - thumbHeight);
    if (lineCount <= 0) return 1;
    return RoundHalfEven((y - kTextTop) * lineCount, kBarHeight) + 1;
}

// Lines count from 1, and the last page starts at lineCount - 12. With 30 lines that is 18: Page
// Down from 10 would give 23 and is pulled back to 18. A section shorter than a page gives zero or
// less there and is raised to 1.
int ScrolledFirstLine(const std::string& key, int first, int lineCount) {
    if (key == kKeyUp) return first > 1 ? first - 1 : first;
    if (key == kKeyDown) return first + 12 < lineCount ? first + 1 : first;
    if (key == kKeyPageUp) return std::max(first - kHelpPageLines, 1);
    if (key == kKeyPageDown) {
        first += kHelpPageLines;
        if (first + 12 > lineCount) first = lineCount - 12;
        return std::max(first, 1);
    }
    if (key == kKeyHome) return 1;
    if (key == kKeyEnd) return std::max(lineCount - 12, 1);
    return first;
}

void RenderHelpLine(HelpViewerState& v, const std::string& line, int& x, int& y) {
    std::string_view t = line;
    for (;;) {
        size_t mark = t.find(static_cast<char>(kMarkupByte));
        if (mark == 0) {
            uint8_t code = t.size() > 1 ? static_cast<uint8_t>(t[1]) : 0;
            size_t size = MarkupSize(code);
            if (t.size() < size) {
                t = {};  // markup cut short by the line's end: the rest is dropped
                continue;
            }
            if (code == 26) {
                // The end mark stops the line at once and leaves x and y where they are.
                v.openLink = -1;
                return;
            }
            ApplyMarkup(v, code, t.substr(2, size - 2), x, y);
            t.remove_prefix(size);
            continue;
        }
        DrawSegment(v, t.substr(0, mark), x, y);
        if (mark == std::string_view::npos) {
            // A link left open on its line stays clickable to the line's end.
            v.openLink = -1;
            x = kTextLeft;
            y += 16;
            return;
        }
        t.remove_prefix(mark);
    }
}

void RedrawHelpPage(HelpViewerState& v) {
    int count = static_cast<int>(v.section.lines.size());
    {
        FrameLock lock;
        // Links hold screen positions, so the old page's entries must go before the new lines add
        // theirs.
        v.linkCount = 0;
        v.openLink = -1;
        int x = kTextLeft, y = kTextTop;
        FillRect(16, kTextTop, kTextRight, kTextBottom, kHelpBackground);
        FillRect(kBarLeft, kTextTop, kBarRight, kTextBottom, kTrough);
        ThumbGeometry thumb = HelpThumb(count, v.first);
        v.thumbHeight = thumb.height;
        v.thumbY = thumb.y;
        FillRect(kBarLeft, thumb.y, kBarRight, thumb.y + thumb.height - 1, kThumb);
        // The markup state runs on from the previous page; only a load resets it.
        UseMarkupColours(v.markup);
        for (int j = 0; j < kHelpPageLines && v.first + j <= count; j++)
            RenderHelpLine(v, v.section.lines[static_cast<size_t>(v.first + j - 1)], x, y);
    }
    // One click must not act twice; dragging the thumb goes on while held.
    WaitForReleaseOffScrollBar();
}

bool LoadHelpTopic(HelpViewerState& v, const std::string& topic) {
    // Loading goes into a local, so on failure the state and the screen stay as they were.
    HelpSection section;
    if (!LoadHelpSection(programDir + "kavel.hlp", topic, section)) return false;
    v.section = std::move(section);
    // A topic given as a number is replaced by the section's name, which the history and the home
    // icon test rely on.
    v.topic = v.section.name;
    v.markup = HelpMarkup{};
    v.saved = HelpMarkup{};
    v.first = 1;
    DrawToolHeader(("HELP : " + v.section.title).substr(0, kMaxHeaderText));
    {
        FrameLock lock;
        UseMarkupColours(v.markup);
        FillRect(16, 22, 55, 41, kIconBox);
        DrawIcon(v.topic == "home" ? kIconHomeShown : kIconHome, 16, 22);
        DrawIcon(v.backPressedUntil != 0 ? kIconBackPressed : kIconBack, 36, 22);
        DrawLine(15, 48, 15, 256, kFrameLight);
        DrawLine(15, 256, 623, 256, kFrameLight);
        DrawLine(16, 47, 624, 47, kFrameDark);
        DrawLine(624, 47, 624, 255, kFrameDark);
    }
    RedrawHelpPage(v);
    return true;
}

void RunHelpViewer(std::string& topic) {
    UiFontScope uiFont;
    HelpViewerState v;
    v.wheel = StartWheelCount(ReadMouse());
    if (!LoadHelpTopic(v, topic)) return;
    for (;;) {
        IdleWait();
        std::string key = ReadKey();
        MouseState m = ReadMouse();
        const int turn = TakeWheelTurn(v.wheel, m);
        if (m.buttons == 1) HandleClick(v, m);
        if (turn != 0) Scroll(v, turn > 0 ? kKeyUp : kKeyDown);
        if (key == kKeyEscape) break;
        if (key == kKeyBackspace) GoBack(v);
        else Scroll(v, key);
        if (v.backPressedUntil != 0 && ClockSeconds() > v.backPressedUntil) {
            v.backPressedUntil = 0;
            FrameLock lock;
            DrawIcon(kIconBack, 36, 22);
        }
    }
    topic = v.topic;
}
