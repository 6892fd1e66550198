#include <cstdint>
#include <string>
#include <vector>

#include "console/console_variables.h"
#include "console/statement_interpreter.h"
#include "console/typed_file_values.h"
#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/key_codes.h"
#include "platform/pixel_window.h"
#include "shell/colour_slots.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/settings.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "tools/data_synthesis.h"
#include "tools/synthesis_page.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kLabel = 0xFFB4B4B4, kPage = 0xFF404040, kFieldBack = 0xFF202020;

class DataSynthesisTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
    }
    void TearDown() override {
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    Bytes File() const { return ReadBytes(dir / "data.bin"); }
    // The variable's value text, "" when it does not exist.
    static std::string Var(const char* name) {
        const int16_t n = FindVariable(name);
        return n == 0 ? "" : consoleSession.consoleVars[n - 1].value;
    }
    static SynthesisRun Run(const std::string& formula, const std::string& type, int32_t width, int32_t height = 1,
                            bool twoIndices = false, bool relative = false) {
        SynthesisRun r;
        r.formula = formula;
        r.typeName = type;
        r.width = width;
        r.height = height;
        r.twoIndices = twoIndices;
        r.relative = relative;
        return r;
    }
    static void RunPage() {
        ASSERT_NO_THROW(RunDataSynthesis());
        EXPECT_EQ(buttonCount, 0);
    }
    // A click on a push button: the text field gives way to a key that does nothing on the page and
    // takes the first press state with it; the page's own button poll finds the second.
    static void ClickButton(int x, int y) {
        HeadlessKeys("\t");
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
    }
    // A press on an option or a count field, with the keys for the count's entry field. The mouse
    // state stays while a key waits, so each key after a state lets every mouse read of that pass
    // see it: the page's own read takes the press, and a later pass's read the release.
    static void Click(int x, int y, const std::string& keys = "") {
        HeadlessMouse(x, y, 1);
        HeadlessKeys(keys + "\t");
        HeadlessMouse(x, y, 0);
        HeadlessKeys("\t");
    }
    std::string Message() const { return TrimBlanks(ScreenText(24, 224, 46, kLabel, kPage)); }
    std::string Field(int x, int y, int cells) const {
        return ScreenText(x, y, cells, settings.colours[kFigureForeground], kFieldBack);
    }
    std::string Grey(int x, int y, int cells) const { return ScreenText(x, y, cells, kPage, kFieldBack); }
};

TEST_F(DataSynthesisTest, WritesEachTypeAtTheCursorInItsByteOrder) {
    struct Case {
        const char* type;
        const char* formula;
        int32_t width;
        Bytes bytes;
    } cases[] = {
        {"ubyte", "i * 100", 3, {0, 100, 200}},
        {"byte", "-1 - i", 2, {0xFF, 0xFE}},
        {"word", "i * 257 + 1", 2, {0x01, 0x00, 0x02, 0x01}},
        {"bword", "i * 257 + 1", 2, {0x00, 0x01, 0x01, 0x02}},
        {"udword", "i - 1", 2, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}},
        {"ubdword", "i + 258", 1, {0, 0, 1, 2}},
        {"bqword", "i + 258", 1, {0, 0, 0, 0, 0, 0, 1, 2}},
        {"single", "i + 1", 2, {0, 0, 0x80, 0x3F, 0, 0, 0, 0x40}},
        {"bsingle", "i + 1", 2, {0x3F, 0x80, 0, 0, 0x40, 0, 0, 0}},
        {"double", "i / 2 + 0.5", 2, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}},
        {"bdouble", "i / 2 + 0.5", 1, {0x3F, 0xE0, 0, 0, 0, 0, 0, 0}},
        // Delta-times take as many bytes as the value needs, each written straight after the last.
        {"dtime", "i * 100", 4, {0x00, 0x64, 0x81, 0x48, 0x82, 0x2C}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const Bytes original(40, 0xEE);
        OpenDataFile(original);
        editState.cursorPos = 7;
        const SynthesisOutcome out = GenerateSynthesisData(Run(c.formula, c.type, c.width));
        EXPECT_FALSE(out.failed) << out.message;
        EXPECT_EQ(out.valuesWritten, static_cast<uint64_t>(c.width));
        EXPECT_EQ(out.nextPosition, 7 + c.bytes.size());
        Bytes model = original;
        std::copy(c.bytes.begin(), c.bytes.end(), model.begin() + 6);
        EXPECT_EQ(File(), model);
        EXPECT_EQ(editState.fileSize, original.size());
    }
}

TEST_F(DataSynthesisTest, IndicesRunOverRowsAndKeepTheirLastValues) {
    OpenDataFile(Bytes(300, 0xEE));
    GenerateSynthesisData(Run("i", "ubyte", 256));
    Bytes model(300, 0xEE);
    for (int k = 0; k < 256; k++) model[k] = static_cast<uint8_t>(k);
    EXPECT_EQ(File(), model);
    EXPECT_EQ(Var("i"), "255");
    EXPECT_EQ(Var("j"), "0");

    // Two indices without a block: width 4 and height 3 give three rows.
    OpenDataFile(Bytes(20, 0xEE));
    editState.cursorPos = 3;
    GenerateSynthesisData(Run("i + 10 * j", "ubyte", 4, 3, true));
    EXPECT_EQ(File(), (Bytes{0xEE, 0xEE, 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 22, 23, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(Var("i"), "3");
    EXPECT_EQ(Var("j"), "2");
}

TEST_F(DataSynthesisTest, RelativeRunsFillTheBlockWhateverTheCounts) {
    const Bytes original(1300, 0xEE);
    struct Case {
        const char* type;
        uint64_t blockEnd;
        uint64_t values;
    } cases[] = {
        {"ubyte", 1100, 1000},  // the width of 3 does not stop it
        {"word", 1100, 500},    // the 500th value ends on the block's last byte
        {"word", 1099, 499},    // a value that would pass the block end is not written
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " to " + std::to_string(c.blockEnd));
        OpenDataFile(original);
        editState.cursorPos = 5;
        editState.blockStart = 101;
        editState.blockEnd = c.blockEnd;
        const SynthesisOutcome out = GenerateSynthesisData(Run("7", c.type, 3, 1, false, true));
        EXPECT_FALSE(out.failed);
        EXPECT_EQ(out.valuesWritten, c.values);
        Bytes model = original;
        const bool word = std::string(c.type) == "word";
        for (uint64_t k = 0; k < c.values * (word ? 2 : 1); k++) model[100 + k] = word && k % 2 ? 0 : 7;
        EXPECT_EQ(File(), model);
    }
    // Two indices in a block: rows of the width until the block ends, the height does not count.
    OpenDataFile(Bytes(12, 0xEE));
    editState.blockStart = 2;
    editState.blockEnd = 11;
    GenerateSynthesisData(Run("i + 10 * j", "ubyte", 4, 1, true, true));
    EXPECT_EQ(File(), (Bytes{0xEE, 0, 1, 2, 3, 10, 11, 12, 13, 20, 21, 0xEE}));
    EXPECT_EQ(Var("j"), "2");
}

TEST_F(DataSynthesisTest, EditableEndStopsTheRunAndGrowthLengthensTheFile) {
    // Growth off: the editable end is the file's last byte.
    OpenDataFile(Bytes(10, 0xEE));
    editState.cursorPos = 8;
    SynthesisOutcome out = GenerateSynthesisData(Run("i + 1", "ubyte", 256));
    EXPECT_FALSE(out.failed);
    EXPECT_EQ(File(), (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 2, 3}));
    out = GenerateSynthesisData(Run("i + 1", "uword", 256));
    EXPECT_EQ(out.valuesWritten, 1u);
    EXPECT_EQ(File(), (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 0, 3}));
    EXPECT_EQ(editState.fileSize, 10u);

    // Growth on: the file grows, and the panel's size follows it.
    OpenDataFile(Bytes(10, 0xEE), true, true);
    editState.cursorPos = 9;
    out = GenerateSynthesisData(Run("i + 1", "uword", 3));
    EXPECT_EQ(out.valuesWritten, 3u);
    EXPECT_EQ(File(), (Bytes{0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 1, 0, 2, 0, 3, 0}));
    EXPECT_EQ(editState.fileSize, 14u);
    EXPECT_EQ(editState.editableEnd, kGrowthLimit);
}

TEST_F(DataSynthesisTest, FailuresStopWithTheirMessageAndKeepTheValuesBefore) {
    const Bytes original(16, 0xEE);
    // An evaluator error at the fourth value.
    OpenDataFile(original);
    SynthesisOutcome out = GenerateSynthesisData(Run("12 / (3 - i)", "ubyte", 8));
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, "Division by zero");
    Bytes model = original;
    model[0] = 4, model[1] = 6, model[2] = 12;
    EXPECT_EQ(File(), model);
    EXPECT_EQ(Var("i"), "3");

    // An undefined name and a type that cannot be encoded fail at the first value.
    struct Case {
        const char* formula;
        const char* type;
        const char* message;
    } cases[] = {
        {"i + nosuchname", "ubyte", "Undefined variable: nosuchname"},
        {"i", "unknown", "Value generation failed"},
        {"i", "utf-32", "Value generation failed"},
    };
    for (const Case& c : cases) {
        OpenDataFile(original);
        out = GenerateSynthesisData(Run(c.formula, c.type, 8));
        EXPECT_TRUE(out.failed);
        EXPECT_EQ(out.message, c.message);
        EXPECT_EQ(out.valuesWritten, 0u);
        EXPECT_EQ(File(), original) << c.formula << " " << c.type;
    }

    // The third write fails: it is reported, and nothing past the two values before it changes.
    OpenDataFile(original);
    InjectWriteFailure(2);
    out = GenerateSynthesisData(Run("i + 1", "uword", 8));
    InjectWriteFailure(-1);
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(out.message, "Cannot write to the file");
    EXPECT_EQ(out.valuesWritten, 2u);
    model = original;
    model[0] = 1, model[1] = 0, model[2] = 2, model[3] = 0;
    EXPECT_EQ(File(), model);

    // Writing switched off writes nothing.
    OpenDataFile(original, false);
    out = GenerateSynthesisData(Run("i", "ubyte", 8));
    EXPECT_TRUE(out.failed);
    EXPECT_EQ(File(), original);
}

TEST_F(DataSynthesisTest, MappedIndexWritesItselfButNotWhereTheValuesGo) {
    OpenDataFile(Bytes(12, 0xEE));
    ExecuteStatement("map i, 0, ubyte");
    editState.cursorPos = 6;
    const SynthesisOutcome out = GenerateSynthesisData(Run("i * 2", "ubyte", 4));
    EXPECT_FALSE(out.failed) << out.message;
    EXPECT_EQ(File(), (Bytes{3, 0xEE, 0xEE, 0xEE, 0xEE, 0, 2, 4, 6, 0xEE, 0xEE, 0xEE}));
}

TEST_F(DataSynthesisTest, TypeRoundStepsBothWaysAndStartsOutsideAtUbyte) {
    struct Case {
        const char* from;
        int step;
        const char* to;
    } cases[] = {
        {"byte", 1, "ubyte"},   {"ubyte", -1, "byte"},    {"double", 1, "byte"},  {"byte", -1, "double"},
        {"uqword", 1, "single"}, {"single", -1, "uqword"}, {"UWord", 1, "dword"}, {"bword", 1, "ubyte"},
        {"bword", -1, "ubyte"}, {"dtime", -1, "ubyte"},   {"", 1, "ubyte"},       {"yte", 1, "ubyte"},
    };
    for (const Case& c : cases) EXPECT_EQ(StepSynthesisType(c.from, c.step), c.to) << c.from << " " << c.step;
}

TEST_F(DataSynthesisTest, PageGeneratesWithTheDefaultsAndLeaves) {
    OpenDataFile(Bytes(300, 0xEE));
    HeadlessKeys("\r");
    RunPage();
    Bytes model(300, 0xEE);
    for (int k = 0; k < 256; k++) model[k] = static_cast<uint8_t>(k);
    EXPECT_EQ(File(), model);
    EXPECT_EQ(synthesisOptions.formula, "i");
    EXPECT_EQ(editState.viewMode, 2);
    EXPECT_EQ(Field(24, 66, 1), "i");
    EXPECT_EQ(Field(480, 66, 15), "ubyte          ");
    EXPECT_EQ(Field(24, 114, 23), std::string(20, ' ') + "256");
    EXPECT_EQ(Grey(24, 162, 23), "Unused" + std::string(17, ' '));

    // The Generate button does the same; the formula typed is kept for the next visit.
    OpenDataFile(Bytes(4, 0xEE));
    HeadlessKeys("\b5");
    ClickButton(540, 230);
    RunPage();
    EXPECT_EQ(File(), (Bytes{5, 5, 5, 5}));
    EXPECT_EQ(synthesisOptions.formula, "5");
}

TEST_F(DataSynthesisTest, PageOptionsCountsAndTypes) {
    OpenDataFile(Bytes(12, 0xEE));
    editState.blockStart = 3;
    editState.blockEnd = 8;
    // Down twice from panel row 1's "ubyte" gives "uword", Up then "word"; with a block the relative
    // option starts on.
    HeadlessKeys(std::string(kKeyDown) + kKeyDown + kKeyUp + "\r");
    RunPage();
    EXPECT_EQ(File(), (Bytes{0xEE, 0xEE, 0, 0, 1, 0, 2, 0, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(Field(480, 66, 5), "word ");
    EXPECT_EQ(Grey(24, 114, 10), "Fill block");

    // The relative option off, two indices on, the width entered as 0 (which becomes 1) and the
    // height as 3.
    OpenDataFile(Bytes(12, 0xEE));
    editState.blockStart = 3;
    editState.blockEnd = 8;
    Click(285, 117);
    Click(285, 165);
    Click(100, 120, "\b\b\b0\r");
    Click(100, 168, "\b3\r");
    HeadlessKeys("\b\bj + 1\r");
    RunPage();
    EXPECT_EQ(synthesisOptions.width, 1);
    EXPECT_EQ(synthesisOptions.height, 3);
    EXPECT_EQ(synthesisOptions.twoIndices, kOn);
    EXPECT_EQ(File(), (Bytes{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));
    EXPECT_EQ(Field(24, 162, 23), std::string(22, ' ') + "3");
}

TEST_F(DataSynthesisTest, PageShowsAFailureAndStays) {
    OpenDataFile(Bytes(8, 0xEE));
    synthesisOptions.formula = "12 / (3 - i)";
    HeadlessKeys("\r");
    HeadlessKeys("\x1b");
    RunPage();
    EXPECT_EQ(Message(), "Division by zero");
    EXPECT_EQ(File(), (Bytes{4, 6, 12, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}));

    // With writing off Generate is disabled and Enter does nothing; ESC, and Cancel, leave.
    OpenDataFile(Bytes(8, 0xEE), false);
    synthesisOptions.formula = "1";
    HeadlessKeys("\r\x1b");
    RunPage();
    EXPECT_EQ(buttonTable[1].caption, " Generate ");
    EXPECT_EQ(buttonTable[1].disabled, kButtonDisabled);
    OpenDataFile(Bytes(8, 0xEE));
    ClickButton(420, 230);
    RunPage();
    EXPECT_EQ(File(), Bytes(8, 0xEE));
    EXPECT_EQ(buttonTable[1].disabled, 0);
}

TEST_F(DataSynthesisTest, EscapeInterruptsALongRun) {
    // ESC, read between two batches of values, stops the run; the page stays until the next ESC.
    const Bytes original(3 * kSynthInterruptValues, 0xEE);
    OpenDataFile(original);
    synthesisOptions.width = kSynthMaxCount;
    HeadlessKeys("\r\x1b\x1b");
    RunPage();
    EXPECT_EQ(Message(), "Generation interrupted");
    Bytes model = original;
    for (uint64_t k = 0; k < kSynthInterruptValues; k++) model[k] = static_cast<uint8_t>(k);
    EXPECT_EQ(File(), model);
}

}  // namespace
