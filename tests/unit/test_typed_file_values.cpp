#include <cstdint>
#include <string>
#include <vector>

#include "console/console_variables.h"
#include "console/evaluator.h"
#include "console/typed_file_values.h"
#include "console/value_text.h"
#include "platform/file_faults.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TypedValuesTest : public ProgramDirTest {
protected:
    void TearDown() override {
        InjectWriteFailure(-1);
        ProgramDirTest::TearDown();
    }
    void Open(const Bytes& bytes, bool writing = true) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        WriteBytes(Path("data.bin"), bytes);
        ASSERT_EQ(FileOpen(inputFile, Path("data.bin"), FileMode::ReadWrite), 0);
        editState = EditState{};
        editState.writeEnabled = writing ? kOn : kOff;
    }
    Bytes File() const { return ReadBytes(Path("data.bin")); }
};

struct ReadCase {
    const char* type;
    Bytes bytes;
    const char* text;
};

// The same bytes 34 12 are 0x1234 = 4660 as a word and 0x3412 = 13330 as a bword. A single is
// printed with just the digits its precision needs, so CD CC CC 3D gives 0.1 and not the longer
// double value. Types that cannot be read give an empty text, not an error.
TEST_F(TypedValuesTest, ReadsEveryTypeInItsByteOrder) {
    const ReadCase cases[] = {
        {"byte", {0xFF}, "-1"},
        {"ubyte", {0xFF}, "255"},
        {"word", {0x34, 0x12}, "4660"},
        {"word", {0xFE, 0xFF}, "-2"},
        {"uword", {0xFE, 0xFF}, "65534"},
        {"bword", {0x34, 0x12}, "13330"},
        {"bword", {0xFF, 0xFE}, "-2"},
        {"ubword", {0xFF, 0xFE}, "65534"},
        {"dword", {0xFE, 0xFF, 0xFF, 0xFF}, "-2"},
        {"udword", {0xFE, 0xFF, 0xFF, 0xFF}, "4294967294"},
        {"utf-32", {0x41, 0, 0, 0}, "65"},
        {"bdword", {0xFF, 0xFF, 0xFF, 0xFE}, "-2"},
        {"ubdword", {0, 0, 1, 0}, "256"},
        {"utf-32be", {0, 0, 0, 0x41}, "65"},
        {"qword", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "-2"},
        {"uqword", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, "18446744073709551615"},
        {"bqword", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}, "-2"},
        {"ubqword", {0, 0, 0, 0, 0, 0, 0, 1}, "1"},
        {"single", {0, 0, 0xC0, 0x3F}, "1.5"},
        {"bsingle", {0x3F, 0xC0, 0, 0}, "1.5"},
        {"single", {0xCD, 0xCC, 0xCC, 0x3D}, "0.1"},
        {"double", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}, "1.5"},
        {"bdouble", {0x3F, 0xF8, 0, 0, 0, 0, 0, 0}, "1.5"},
        {"double", {0x9A, 0x99, 0x99, 0x99, 0x99, 0x99, 0xB9, 0x3F}, "0.1"},
        {"float", {1, 2, 3, 4}, ""},
        {"dtime", {1, 2, 3, 4, 5, 6, 7, 8}, ""},
        {"bbyte", {1}, ""},
        {"utf-16", {1, 2}, ""},
        {"Word", {1, 2}, ""},  // names are lower case by the time they get here
    };
    for (const ReadCase& c : cases) {
        // Two filler bytes before and one after: a read at the wrong offset or of the wrong width
        // would take in an AA and change the number.
        Bytes file = {0xAA, 0xAA};
        file.insert(file.end(), c.bytes.begin(), c.bytes.end());
        file.push_back(0xAA);
        Open(file);
        EXPECT_EQ(ReadTypedValue(c.type, 3), c.text) << c.type;
    }
}

TEST_F(TypedValuesTest, BytesPastTheEndReadAsZero) {
    Open({0x34});
    // The missing byte counts as 0 in its own place: 0x0034 = 52 for a word, but 0x3400 = 13312
    // for a bword.
    EXPECT_EQ(ReadTypedValue("word", 1), "52");
    EXPECT_EQ(ReadTypedValue("bword", 1), "13312");
    EXPECT_EQ(ReadTypedValue("uqword", 1000), "0");
    // A read past the end must not lengthen the file.
    EXPECT_EQ(File(), Bytes{0x34});
}

struct WriteCase {
    const char* type;
    const char* value;
    Bytes bytes;
};

// A text that is no number, such as 'abc' or True, still counts as written and stores zeros.
// Fractions are cut, so 1.9 stores 1, and values too large for a 32-bit type lose their upper
// bits: 4294967296 stores 0.
TEST_F(TypedValuesTest, WritesValueTextsAsTheType) {
    const WriteCase cases[] = {
        {"byte", "300", {0x2C}},
        {"ubyte", "-1", {0xFF}},
        {"uword", "-1", {0xFF, 0xFF}},
        {"word", "  -3", {0xFD, 0xFF}},
        {"bword", "258", {0x01, 0x02}},
        {"ubword", "65535", {0xFF, 0xFF}},
        {"dword", "1.9", {1, 0, 0, 0}},
        {"dword", "1e+20", {1, 0, 0, 0}},
        {"dword", "'abc'", {0, 0, 0, 0}},
        {"dword", "True", {0, 0, 0, 0}},
        {"udword", "4294967296", {0, 0, 0, 0}},
        {"bdword", "-2", {0xFF, 0xFF, 0xFF, 0xFE}},
        {"ubdword", "16909060", {1, 2, 3, 4}},
        {"utf-32", "65", {0x41, 0, 0, 0}},
        {"utf-32be", "65", {0, 0, 0, 0x41}},
        {"qword", "-2", {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"uqword", "99999999999999999999999", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"bqword", "1", {0, 0, 0, 0, 0, 0, 0, 1}},
        {"ubqword", "258", {0, 0, 0, 0, 0, 0, 1, 2}},
        {"single", "0.1", {0xCD, 0xCC, 0xCC, 0x3D}},
        {"bsingle", "0.1", {0x3D, 0xCC, 0xCC, 0xCD}},
        {"double", "1.5", {0, 0, 0, 0, 0, 0, 0xF8, 0x3F}},
        {"bdouble", "-2", {0xC0, 0, 0, 0, 0, 0, 0, 0}},
        {"single", "'x'", {0, 0, 0, 0}},
    };
    for (const WriteCase& c : cases) {
        // The widest value fills offsets 2 to 9 of the 12 bytes, so two filler bytes remain on
        // both sides.
        Open(Bytes(12, 0xEE));
        EXPECT_EQ(WriteTypedValue(c.type, c.value, 3), TypedWriteResult::Written) << c.type << " " << c.value;
        Bytes expected(12, 0xEE);
        std::copy(c.bytes.begin(), c.bytes.end(), expected.begin() + 2);
        EXPECT_EQ(File(), expected) << c.type << " " << c.value;
    }
}

TEST_F(TypedValuesTest, EveryTypeReadsBackWhatItWrote) {
    const char* types[] = {"byte", "ubyte", "word", "uword", "bword", "ubword", "dword", "udword", "utf-32",
                           "bdword", "ubdword", "utf-32be", "qword", "uqword", "bqword", "ubqword",
                           "single", "bsingle", "double", "bdouble"};
    for (const char* type : types) {
        Open(Bytes(4, 0));
        // 100 fits even the signed byte, whose top is 127, so every type can return it unchanged.
        ASSERT_EQ(WriteTypedValue(type, "100", 2), TypedWriteResult::Written) << type;
        EXPECT_EQ(ReadTypedValue(type, 2), "100") << type;
        // Writing at offset 1 ends at 1 + width: a word ends at 3 and the file stays at 4 bytes, a
        // qword ends at 9 and makes it longer.
        EXPECT_EQ(File().size(), std::max<size_t>(4, 1 + TypedValueWidth(type))) << type;
    }
}

TEST_F(TypedValuesTest, WritesThatDoNotHappen) {
    Open({1, 2, 3});
    // Writing is on at this point, so the refusal can only come from the type.
    EXPECT_EQ(WriteTypedValue("float", "7", 1), TypedWriteResult::UnknownType);
    EXPECT_EQ(WriteTypedValue("dtime", "7", 1), TypedWriteResult::UnknownType);
    editState.writeEnabled = kOff;
    EXPECT_EQ(WriteTypedValue("byte", "7", 1), TypedWriteResult::WritingOff);
    EXPECT_EQ(File(), (Bytes{1, 2, 3}));

    editState.writeEnabled = kOn;
    // 0 makes the very next write fail; -1 turns the injection off again.
    InjectWriteFailure(0);
    EXPECT_EQ(WriteTypedValue("word", "7", 1), TypedWriteResult::Failed);
    InjectWriteFailure(-1);
    EXPECT_EQ(File(), (Bytes{1, 2, 3}));
}

TEST_F(TypedValuesTest, AWritePastTheEndMakesTheFileLonger) {
    Open({1, 2});
    // Position 5 is offset 4, so offsets 2 and 3 are filled with zeros, and 258 = 0x0102 follows
    // as 02 01.
    ASSERT_EQ(WriteTypedValue("uword", "258", 5), TypedWriteResult::Written);
    EXPECT_EQ(File(), (Bytes{1, 2, 0, 0, 2, 1}));
}

TEST_F(TypedValuesTest, MappedElementsLieAtTheirPlaceBothWays) {
    Bytes counting(32);
    for (size_t i = 0; i < counting.size(); i++) counting[i] = static_cast<uint8_t>(i);
    Open(counting);
    consoleSession.consoleVarCount = 2;
    consoleSession.consoleVars[0] = ConsoleVariable{"v", "", 11, "word"};
    consoleSession.consoleVars[1] = ConsoleVariable{"f", "", 1, "float"};
    EXPECT_EQ(ReadMappedValue(1, 0), "2826");   // offset 10: 0A 0B
    EXPECT_EQ(ReadMappedValue(1, 3), "4368");   // offset 16: 10 11
    EXPECT_EQ(ReadMappedValue(1, -1), "2312");  // offset 8: 08 09
    EXPECT_EQ(ReadMappedValue(2, 0), "");
    // Element -6 would begin before the file does.
    EXPECT_TRUE(IsErrorText(ReadMappedValue(1, -6)));
    EXPECT_EQ(ReadMappedValue(1, -5), "256");  // offset 0: 00 01

    // The evaluator reads mapped variables through this reader.
    EXPECT_EQ(EvaluateExpression("v[3] + 1"), "4369");
    EXPECT_EQ(EvaluateExpression("v[-6]"), std::string("\x1b" "eInvalid seek"));
}

}  // namespace
