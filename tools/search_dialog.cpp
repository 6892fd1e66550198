/*
 * Runs the SEARCH page as a polling loop and, when the two texts differ in length, a second page
 * that asks how to replace. searchOptions holds the texts and options across visits, while a Page
 * on the stack holds the cursors and redraw flags of one visit. Clicks and keys change that state
 * and set a flag, and the next pass of the loop repaints what was flagged before it reads input
 * again. Search and Change hand the options to a run and then leave the page.
 */
#include "tools/search_dialog.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tools/block_finder.h"
#include "tools/search_runner.h"
#include "views/status_panel.h"
#include "views/view_registry.h"

SearchOptions searchOptions;

namespace {

constexpr uint32_t kFieldText = kUiGreen, kFieldBack = kUiDark;
constexpr int kFindY = 68, kReplaceY = 108, kFieldX = 22;
constexpr uint16_t kSearchId = 1, kChangeId = 2, kCancelId = 99;


const char* const kOptionLabels[] = {
    "Numeric search", "Case-sensitive for strings", "Find string/numbers anywhere in the file",
    "Find string/numbers within block", "Find block contents somewhere else in the file"};

// The cursors are character indexes from 0 to the length of their text. Both flags start true so
// that the first pass of the loop paints everything.
struct Page {
    bool replaceActive = false;
    size_t findCursor = 0, replaceCursor = 0;
    bool redrawOptions = true, redrawFields = true;
};

uint8_t Flag(bool on) { return on ? kOn : kOff; }

void DrawLayout() {
    DrawToolHeader("SEARCH");
    {
        FrameLock lock;
        SetTextColours(kUiLabel, kUiFace);
        DrawText(24, 50, "Find:");
        DrawText(24, 90, "Replace with:");
        DrawInputBox(kFieldX, kFindY, kSearchTextCells);
        DrawInputBox(kFieldX, kReplaceY, kSearchTextCells);
        for (int k = 0; k < 5; k++) DrawText(45, static_cast<uint16_t>(142 + 20 * k), kOptionLabels[k]);
    }
    AddButton(540, 50, " Search ", kSearchId);
    AddButton(540, 90, " Change ", kChangeId);
    AddButton(540, 130, " Cancel ", kCancelId);
}

DialogButton* ChangeButton() {
    for (int i = 0; i < buttonCount && i < kMaxButtons; i++)
        if (buttonTable[i].id == kChangeId) return &buttonTable[i];
    return nullptr;
}

// Icon 2 marks an option that is on, icon 1 one that is off. The inner block ends the frame lock
// before the wait for the mouse button, which can last as long as the user holds it.
void DrawOptions() {
    {
        FrameLock lock;
        DrawIcon(searchOptions.numericSearch ? 2 : 1, 21, 140);
        DrawIcon(searchOptions.caseSensitive ? 2 : 1, 21, 160);
        for (int i = 0; i < 3; i++) DrawIcon(searchOptions.searchScope == i ? 2 : 1, 21, 180 + 20 * i);
    }
    if (DialogButton* change = ChangeButton()) {
        change->disabled = ChangeAllowed() ? 0 : kButtonDisabled;
        change->drawState = 0;
    }
    WaitForButtonRelease();
}

// The blanks paint over what a longer text left in the box: a text of 3 characters is followed by
// 57 of them.
std::string Padded(const std::string& text) {
    return text.size() < kSearchTextCells ? text + std::string(kSearchTextCells - text.size(), ' ') : text;
}

void DrawFields(const Page& page) {
    FrameLock lock;
    currentFont = UiFont();
    SetTextColours(kFieldText, kFieldBack);
    DrawText(kFieldX, kFindY, Padded(searchOptions.findText));
    DrawText(kFieldX, kReplaceY, Padded(searchOptions.replaceText));
    int y = page.replaceActive ? kReplaceY : kFindY;
    // A cell is 8 pixels wide, so a cursor at index 5 is drawn at x = 22 + 40 = 62, the left edge
    // of the sixth cell.
    int x = kFieldX + 8 * static_cast<int>(page.replaceActive ? page.replaceCursor : page.findCursor);
    DrawLine(x, y, x, y + 15, settings.colours[kDatatypeCursor]);
}

// The option icons take 18 of every 20 pixels: y = 185 gives 45 % 20 = 5, a hit, and 45 / 20 = 2,
// the first scope, while y = 158 gives a remainder of 18 and falls in the gap. The text boxes span
// 60 cells of 8 pixels, x from 22 to 501.
void HandleClick(Page& page, const MouseState& m) {
    if (m.x >= 21 && m.x <= 38 && m.y >= 140 && m.y <= 237 && (m.y - 140) % 20 <= 17) {
        ToggleSearchOption((m.y - 140) / 20);
        page.redrawOptions = true;  // its release wait makes each press act once
    } else if (m.x >= 22 && m.x <= 501 && m.y >= kFindY && m.y <= kFindY + 15) {
        page.replaceActive = false;
        page.findCursor = std::min(searchOptions.findText.size(), static_cast<size_t>((m.x - kFieldX) / 8));
        page.redrawFields = true;
    } else if (m.x >= 22 && m.x <= 501 && m.y >= kReplaceY && m.y <= kReplaceY + 15) {
        page.replaceActive = true;
        page.replaceCursor = std::min(searchOptions.replaceText.size(), static_cast<size_t>((m.x - kFieldX) / 8));
        page.redrawFields = true;
    }
}

// Edits the active field; false for a key that is not the field's.
bool EditField(Page& page, const std::string& key) {
    std::string& t = page.replaceActive ? searchOptions.replaceText : searchOptions.findText;
    // Both references are bound before the key is looked at, so after Tab t and c still mean the
    // old field.
    size_t& c = page.replaceActive ? page.replaceCursor : page.findCursor;
    c = std::min(c, t.size());
    const bool wasEmpty = t.empty();
    if (key == kKeyTab) {
        page.replaceActive = !page.replaceActive;
    } else if (key.size() == 1 && key[0] >= ' ' && key[0] <= '~') {
        if (t.size() >= kSearchTextCells) return true;
        t.insert(c, key);
        c++;
    } else if (key == kKeyBackspace) {
        if (c == 0) return true;
        t.erase(--c, 1);
    } else if (key == kKeyDelete) {
        if (c >= t.size()) return true;
        t.erase(c, 1);
    } else if (key == kKeyLeft) {
        if (c > 0) c--;
    } else if (key == kKeyRight) {
        if (c < t.size()) c++;
    } else if (key == kKeyHome) {
        c = 0;
    } else if (key == kKeyEnd) {
        c = t.size();
    } else {
        return false;
    }
    page.redrawFields = true;
    // The Change button depends on whether there is a replacement text at all.
    if (&t == &searchOptions.replaceText && wasEmpty != t.empty()) page.redrawOptions = true;
    return true;
}

void StartFind() {
    if (searchOptions.searchScope == 2) RunFindBlock();
    else RunFind(searchOptions.findText, searchOptions.numericSearch, searchOptions.caseSensitive, searchOptions.searchScope);
}

// The strategy page may change searchOptions.replaceText itself, so the run below gets the padded
// or cut text and the field keeps it for the next visit. With find text "abc" and replacement "x",
// the first choice leaves "x" and two zero bytes.
void StartChange() {
    uint8_t mode = kReplaceOverwrite;
    // Numbers are encoded in the same widths on both sides, so they always overwrite.
    if (!searchOptions.numericSearch && searchOptions.findText.size() != searchOptions.replaceText.size()) mode = AskReplaceStrategy(searchOptions.findText, searchOptions.replaceText);
    if (mode == kReplaceCancelled) return;
    RunSearchReplace(searchOptions.findText, searchOptions.replaceText, searchOptions.numericSearch, searchOptions.caseSensitive, searchOptions.searchScope, mode);
}

}  // namespace

// Keeps two rules: a numeric search excludes case-sensitivity and the block-contents scope, and
// that scope needs case-sensitivity on. The latest click wins and the others give way: clicking
// Case during a numeric search turns case on and numeric off.
void ToggleSearchOption(int option) {
    if (option == 0) {
        searchOptions.numericSearch = Flag(!searchOptions.numericSearch);
        if (searchOptions.numericSearch) {
            searchOptions.caseSensitive = kOff;
            if (searchOptions.searchScope == 2) searchOptions.searchScope = 0;
        }
    } else if (option == 1) {
        searchOptions.caseSensitive = Flag(!searchOptions.caseSensitive);
        searchOptions.numericSearch = kOff;
        if (!searchOptions.caseSensitive && searchOptions.searchScope == 2) searchOptions.searchScope = 0;
    } else if (option >= 2 && option <= 4) {
        searchOptions.searchScope = static_cast<uint8_t>(option - 2);
        // Tested before scope 2 is acted on, so that picking a block scope without a block leaves
        // the case and numeric options alone.
        if (editState.blockStart == 0) searchOptions.searchScope = 0;
        if (searchOptions.searchScope == 2) {
            searchOptions.caseSensitive = kOn;
            searchOptions.numericSearch = kOff;
        }
    }
}

// The button takes this answer over in DrawOptions, so code that changes the scope, the
// replacement text's emptiness or the write switch has to set redrawOptions.
bool ChangeAllowed() { return searchOptions.searchScope != 2 && !searchOptions.replaceText.empty() && editState.writeEnabled != 0; }

void RunSearchDialog() {
    // The scope is kept between visits, but the block it was chosen for may be gone by now.
    if (editState.blockStart == 0) searchOptions.searchScope = 0;
    Page page;
    DialogButtons buttons;
    DrawLayout();
    for (bool leave = false; !leave;) {
        IdleWait();
        if (page.redrawOptions) {
            DrawOptions();
            page.redrawOptions = false;
        }
        if (page.redrawFields) {
            DrawFields(page);
            page.redrawFields = false;
        }
        MouseState m = ReadMouse();
        if (m.x >= 320 && m.x <= 628 && m.y >= 280 && m.y <= 298) {
            HandleActiveStatusPanel(m.x, m.y, m.buttons);
            page.redrawOptions = true;  // writing may have been switched, which the Change rule reads
        }
        uint16_t id = PollButtons();
        if (id == kSearchId) {
            StartFind();
            break;
        }
        if (id == kChangeId) {
            StartChange();
            break;
        }
        if (id == kCancelId) break;
        if (m.buttons == 1) HandleClick(page, m);
        std::string key = ReadKey();
        // Enter and Escape are refused by EditField and so reach the tests below.
        if (key.empty() || EditField(page, key)) continue;
        if (key == kKeyEnter) {
            StartFind();
            leave = true;
        } else if (key == kKeyEscape) {
            leave = true;
        }
    }
    WaitForButtonRelease();
}

// Changes `replacement` for the first choice and leaves it alone for the others. StartChange calls
// it for texts of different length, so a replacement that is not shorter is longer.
uint8_t AskReplaceStrategy(const std::string& find, std::string& replacement) {
    DrawToolHeader("SEARCH");
    {
        FrameLock lock;
        SetTextColours(kUiBright, kUiFace);
        DrawText(160, 56, "Warning: strings are not the same size!");
        DrawText(164, 72, "How should we perform the replacement?");
    }
    const bool shorter = replacement.size() < find.size();
    DialogButtons buttons;
    AddButton(144, 104, shorter ? " Complete replacement string with zeroes " : "       Truncate replacement string       ", 1);
    AddButton(144, 144, shorter ? "  Replace only the length of the string  " : " Overwrite following  bytes as necessary ", 2);
    AddButton(144, 184, "  Adjust the field size  for the string  ", 3);
    AddButton(144, 224, "        Cancel - Return to editor        ", 4);
    // The Change click that opened this page is still down.
    WaitForButtonRelease();
    // Cancel and Escape leave the loop without setting a result, so this value is what they
    // return.
    uint8_t result = kReplaceCancelled;
    for (;;) {
        IdleWait();
        uint16_t id = PollButtons();
        if (id == 1) {
            // For a find text of 5 characters, "abcdefg" becomes "abcde"; with equal lengths,
            // overwriting touches the match alone.
            replacement.resize(find.size(), '\0');  // zero bytes appended, or the rest cut off
            result = kReplaceOverwrite;
            break;
        }
        // The text stays as it is: a shorter one leaves the tail of the match in place, a longer
        // one runs over the bytes behind it.
        if (id == 2) {
            result = kReplaceOverwrite;
            break;
        }
        if (id == 3) {
            result = kReplaceAdjustSize;
            break;
        }
        if (id == 4 || ReadKey() == kKeyEscape) break;
    }
    return result;
}
