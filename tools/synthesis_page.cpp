#include "tools/synthesis_page.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/fixed_text.h"
#include "shell/integer_field.h"
#include "shell/number_text.h"
#include "shell/palette.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "shell/text_field.h"
#include "tools/data_synthesis.h"
#include "views/page_buffer.h"
#include "views/status_panel.h"
#include "views/typed_encoding.h"
#include "views/view_registry.h"

SynthesisOptions synthesisOptions;

namespace {

constexpr uint32_t kFieldBack = kUiDark;
constexpr uint16_t kCancelId = 1, kGenerateId = 2;
constexpr int kFormulaCells = 55, kFormulaLength = 64, kTypeCells = 15, kCountCells = 23;
constexpr uint16_t kMessageX = 24, kMessageY = 224;
// The message line ends before the Cancel button at x 400.
constexpr int kMessageRight = 391, kMessageCells = (kMessageRight + 1 - kMessageX) / 8;


struct SynthesisPage {
    std::string typeName;
    uint8_t relative = kOff;
    int16_t cursor = 0;
    bool redraw = true;
    bool pressHeld = false;
};

// The page writes in the UI font and owns the buttons and the view mode; they come back however
// it is left.
class PageScope {
public:
    PageScope() : viewMode_(editState.viewMode) {}
    ~PageScope() { editState.viewMode = viewMode_; }

private:
    UiFontScope font_;
    DialogButtons buttons_;
    uint8_t viewMode_;
};

bool Inside(const MouseState& m, int x1, int y1, int x2, int y2) {
    return m.x >= x1 && m.x <= x2 && m.y >= y1 && m.y <= y2;
}

std::string PadRight(std::string text, size_t cells) {
    if (text.size() < cells) text.resize(cells, ' ');
    return text;
}

bool BlockExists() { return editState.blockStart != 0; }

DialogButton* GenerateButton() {
    for (int k = 0; k < buttonCount && k < kMaxButtons; k++)
        if (buttonTable[k].id == kGenerateId) return &buttonTable[k];
    return nullptr;
}

// The status panel can switch writing while the page is open; Generate follows it.
void MatchGenerateButton() {
    DialogButton* b = GenerateButton();
    if (b == nullptr) return;
    const uint8_t disabled = editState.writeEnabled ? 0 : kButtonDisabled;
    if (b->disabled == disabled) return;
    b->disabled = disabled;
    b->drawState = 0;
}

void DrawLayout() {
    DrawToolHeader("DATA SYNTHESIS");
    FrameLock lock;
    SetTextColours(kUiLabel, kUiFace);
    DrawText(24, 48, "Formula:");
    DrawInputBox(22, 66, 56);
    DrawText(480, 48, "Data type:");
    DrawInputBox(478, 66, 16);
    DrawText(24, 96, "Field width (i):");
    DrawInputBox(22, 114, 24);
    DrawText(24, 144, "Field height (j):");
    DrawInputBox(22, 162, 24);
    DrawIcon(1, 280, 112);
    DrawText(304, 114, "Relative to block instead of seek");
    DrawIcon(1, 280, 160);
    DrawText(304, 162, "Use two indices (i, j)");
    AddButton(400, 216, "  Cancel  ", kCancelId);
    AddButton(512, 216, " Generate ", kGenerateId);
    MatchGenerateButton();
}

void DrawCount(uint16_t y, const std::string& grey, int32_t value) {
    if (grey.empty()) {
        SetTextColours(settings.colours[kFigureForeground], kFieldBack);
        DrawText(24, y, PadLeft(FormatSigned(value), kCountCells));
    } else {
        SetTextColours(kUiFace, kFieldBack);
        DrawText(24, y, PadRight(grey, kCountCells));
    }
}

void DrawValues(const SynthesisPage& page) {
    const bool relative = page.relative == kOn, two = synthesisOptions.twoIndices == kOn;
    FrameLock lock;
    DrawIcon(relative ? 2 : 1, 280, 112);
    DrawIcon(two ? 2 : 1, 280, 160);
    SetTextColours(settings.colours[kFigureForeground], kFieldBack);
    DrawText(24, 66, TextFieldWindow(synthesisOptions.formula, 0, kFormulaCells));
    DrawText(480, 66, PadRight(page.typeName, kTypeCells).substr(0, kTypeCells));
    DrawCount(114, relative && !two ? "Fill block" : "", synthesisOptions.width);
    DrawCount(162, !two ? "Unused" : relative ? "Fill block" : "", synthesisOptions.height);
}

void DrawMessage(const std::string& message) {
    FrameLock lock;
    FillRect(kMessageX, kMessageY, kMessageRight, kMessageY + 15, kUiFace);
    SetTextColours(kUiLabel, kUiFace);
    DrawText(kMessageX, kMessageY, message.substr(0, kMessageCells));
}

void EditCount(uint16_t y, int32_t& count) {
    std::string text = FormatSigned(count);
    int64_t value = count;
    EditIntegerField(22, y, text, 24, 24, 0, kSynthMaxCount, "D", value);
    {
        FrameLock lock;
        FillRect(22, y, 213, y + 15, kFieldBack);
    }
    count = static_cast<int32_t>(std::clamp<int64_t>(value, 1, kSynthMaxCount));
}

void HandlePress(SynthesisPage& page, const MouseState& m) {
    if (m.buttons <= 0) {
        page.pressHeld = false;
        return;
    }
    if (m.buttons != 1 || page.pressHeld) return;
    page.pressHeld = true;
    const bool relative = page.relative == kOn, two = synthesisOptions.twoIndices == kOn;
    if (Inside(m, 280, 112, 297, 129)) {
        if (!BlockExists()) return;
        page.relative = relative ? kOff : kOn;
    } else if (Inside(m, 280, 160, 297, 177)) {
        synthesisOptions.twoIndices = two ? kOff : kOn;
    } else if (Inside(m, 22, 114, 213, 129) && (!relative || two)) {
        EditCount(114, synthesisOptions.width);
    } else if (Inside(m, 22, 162, 213, 177) && !relative && two) {
        EditCount(162, synthesisOptions.height);
    } else {
        return;
    }
    page.redraw = true;
}

bool EscapePressed() { return ReadKey() == kKeyEscape; }

// True when the page is done; a failure keeps it open with its message and the values written.
bool Generate(const SynthesisPage& page) {
    SynthesisRun run;
    run.formula = synthesisOptions.formula;
    run.typeName = page.typeName;
    run.width = synthesisOptions.width;
    run.height = synthesisOptions.height;
    run.twoIndices = synthesisOptions.twoIndices == kOn;
    run.relative = page.relative == kOn;
    const SynthesisOutcome out = GenerateSynthesisData(run, EscapePressed);
    if (out.valuesWritten > 0 || !out.failed) {
        // The panel decodes the cursor's bytes from the page buffer, which must hold what the file now does.
        ReadPageBuffer();
        RefreshActivePanel(255);
    }
    if (!out.failed) return true;
    DrawMessage(out.message);
    return false;
}

std::string EditFormula(SynthesisPage& page) {
    editState.viewMode = 100;  // the view's cursor must not blink through the page
    SetTextColours(settings.colours[kFigureForeground], kFieldBack);
    return EditTextField(24, 66, page.cursor, synthesisOptions.formula, kFormulaCells, kFormulaLength,
                         BlinkViewCursor);
}

}  // namespace

void RunDataSynthesis() {
    PageScope scope;
    const uint8_t viewMode = editState.viewMode;
    SynthesisPage page;
    page.typeName = GetPanelRowTypeName(1);
    if (synthesisOptions.formula.empty()) synthesisOptions.formula = "i";
    page.relative = BlockExists() ? kOn : kOff;
    page.cursor = static_cast<int16_t>(synthesisOptions.formula.size());
    DrawLayout();

    for (;;) {
        const MouseState m = ReadMouse();
        if (Inside(m, 320, 280, 628, 298)) HandleActiveStatusPanel(m.x, m.y, m.buttons);
        MatchGenerateButton();
        HandlePress(page, m);
        if (page.redraw) {
            DrawValues(page);
            page.redraw = false;
        }
        std::string key = EditFormula(page);
        editState.viewMode = viewMode;
        const uint16_t id = PollButtons();
        if (id == kCancelId) key = kKeyEscape;
        if (id == kGenerateId) key = kKeyEnter;
        if (key == kKeyEnter) {
            if (!editState.writeEnabled) continue;
            if (Generate(page)) break;
            // A held Generate button would start the same run again on every pass.
            WaitForButtonRelease();
        } else if (key == kKeyEscape) {
            break;
        } else if (key == kKeyUp || key == kKeyDown) {
            page.typeName = StepSynthesisType(page.typeName, key == kKeyUp ? -1 : 1);
            page.redraw = true;
        }
    }
    WaitForButtonRelease();
}
