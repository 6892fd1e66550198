// The entry fields read only keys: a click made while one is open acts on nothing after it closes,
// while the same click with no field open does act. Each field kind is opened from the hex view,
// as a user reaches it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/view_commands.h"
#include "platform/headless/headless.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "views/hex_editor.h"

namespace {

constexpr int kSeekX = 400, kFigureY = 340, kSizeX = 540;
constexpr int RowY(int row) { return 272 + 20 * row + 3; }  // data panel row 1-8, inside its box
constexpr int kCellX = 32 + 24 * 5 + 3, kCellY = 16 + 16 * 2 + 5;  // hex pair 5 of page row 2: position 38

PanelSlot Slot(const char* kind, uint8_t size) {
    PanelSlot s{};
    s.name.Set("test");
    s.kind.Set(kind);
    s.radix.Set(kind[0] == 'F' ? "D" : "H");
    s.size = size;
    return s;
}

class KeyOnlyFieldTest : public ProgramDirTest {
protected:
    void TearDown() override {
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    // The hex view on 256 bytes with writing on; the view's entry read and a first pass with no button.
    void Open() {
        HeadlessReset();
        SetDefaultSettings();
        if (fontBuffer.empty()) LoadFonts();
        OpenDataFile(std::vector<uint8_t>(256, 0x41), true);
        editState.viewMode = editState.prevViewMode = 2;
        HeadlessMouse(300, 100, 0);
        HeadlessMouse(300, 100, 0);
    }
    // Opens the field at (x, y) with a press and types `keys` into it; a click at (cx, cy) follows,
    // made while the field is still open when `clickInField`, else after Enter has closed it.
    static void ClickAround(int x, int y, const std::string& keys, int cx, int cy, bool clickInField) {
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
        HeadlessKeys(keys);
        if (!clickInField) HeadlessKeys("\r");
        HeadlessMouse(cx, cy, 1);
        HeadlessMouse(cx, cy, 0);
        if (clickInField) HeadlessKeys("\r");
    }
    // Runs the view until it returns (true) or its script has run out (false).
    static bool Run() {
        try {
            RunHexEditor(kProgramCommands);
            return true;
        } catch (const HeadlessScriptEnd&) {
            return false;
        }
    }
};

// File Seek: a hex cell clicked while the field is open does not move the cursor afterwards.
TEST_F(KeyOnlyFieldTest, IntegerFieldClickOnAHexCell) {
    for (bool clickInField : {true, false}) {
        SCOPED_TRACE(clickInField ? "clicked in the field" : "clicked after it");
        Open();
        ClickAround(kSeekX, kFigureY, "\b9", kCellX, kCellY, clickInField);
        HeadlessKeys("\x1b");
        EXPECT_TRUE(Run());
        EXPECT_EQ(editState.cursorPos, clickInField ? 10u : 38u);
    }
}

// A box clicked while another field is open does not open its own field afterwards: the ESC that
// follows reaches the view, which ends, instead of closing that field.
TEST_F(KeyOnlyFieldTest, IntegerFieldClickOnAnotherBox) {
    for (bool clickInField : {true, false}) {
        SCOPED_TRACE(clickInField ? "clicked in the field" : "clicked after it");
        Open();
        ClickAround(kSeekX, kFigureY, "\b5", kSizeX, kFigureY, clickInField);
        HeadlessKeys("\x1b");
        EXPECT_EQ(Run(), clickInField);
        EXPECT_EQ(editState.cursorPos, 6u);
    }
}

// The data panel's fields, one per kind: a row clicked while row 1's field is open opens nothing.
TEST_F(KeyOnlyFieldTest, PanelFieldsClickOnAnotherRow) {
    struct Case {
        const char* what;
        PanelSlot slot;
    } cases[] = {{"integer", Slot("I", 2)}, {"8-byte integer", Slot("I", 8)}, {"float", Slot("F", 8)}};
    for (const Case& c : cases) {
        for (bool clickInField : {true, false}) {
            SCOPED_TRACE(std::string(c.what) + (clickInField ? ", clicked in the field" : ", clicked after it"));
            Open();
            panelSlots[0] = c.slot;
            panelSlots[4] = Slot("I", 1);
            ClickAround(100, RowY(1), "7", 100, RowY(5), clickInField);
            HeadlessKeys("\x1b");
            EXPECT_EQ(Run(), clickInField);
        }
    }
}

}  // namespace
