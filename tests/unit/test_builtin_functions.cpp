/*
 * Calls the console's built-in functions with raw argument text and compares the text they return,
 * errors included. Most tests go through Call, which looks a name up and passes the number found
 * to the call. The functions also read global state, namely the cursor, the seek offset and a
 * random source, so the fixture saves or replaces these before each test and puts them back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/builtin_functions.h"
#include "shell/edit_state.h"
#include "shell/settings.h"

namespace {

// An error result is an escape byte, the letter e and the message. The literals are kept apart
// because a hex escape would take the e as another digit.
std::string Error(const std::string& message) { return std::string("\x1b") + "e" + message; }

// A global, because the random source is handed over as a plain function that can carry no value
// of its own.
double nextRandom = 0;
double InjectedRandom() { return nextRandom; }

class BuiltinFunctionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedCursor = editState.cursorPos;
        savedSeekOffset = settings.seekOffset;
        SetRandomSource(InjectedRandom);
    }
    void TearDown() override {
        editState.cursorPos = savedCursor;
        settings.seekOffset = savedSeekOffset;
        SetRandomSource(nullptr);
    }
    uint64_t savedCursor = 0;
    uint64_t savedSeekOffset = 0;
};

std::string Call(const char* name, const std::string& argument) {
    // An unknown name is looked up as 0, which the call answers with the invalid function error.
    return CallBuiltinFunction(FindBuiltinFunction(name), argument);
}

TEST_F(BuiltinFunctionsTest, TableHoldsTheEightFunctionsInOrder) {
    const char* names[] = {"sqrt", "pi", "fptr", "rptr", "str", "int", "abs", "rand"};
    const int params[] = {1, 0, 0, 0, 1, 1, 1, 0};
    for (int n = 1; n <= kBuiltinFunctionCount; ++n) {
        EXPECT_EQ(builtinFunctions[n - 1].name, names[n - 1]);
        EXPECT_EQ(builtinFunctions[n - 1].paramCount, params[n - 1]) << names[n - 1];
        EXPECT_EQ(FindBuiltinFunction(names[n - 1]), n);
    }
    // Lookup ignores case but needs the whole name; 0 means not found.
    EXPECT_EQ(FindBuiltinFunction("Sqrt"), 1);
    EXPECT_EQ(FindBuiltinFunction("sqr"), 0);
    EXPECT_EQ(FindBuiltinFunction(""), 0);
}

TEST_F(BuiltinFunctionsTest, EveryFunctionRefusesTooFewAndTooManyParameters) {
    const std::string wrong = Error("Incorrect number of parameters");
    for (const char* name : {"sqrt", "str", "int", "abs"}) {
        EXPECT_EQ(Call(name, ""), wrong) << name;
        EXPECT_EQ(Call(name, "   "), wrong) << name << ": blanks are no part";
        EXPECT_EQ(Call(name, "1;2"), wrong) << name;
        EXPECT_EQ(Call(name, "1;2;3;4;5;6;7"), wrong) << name;
        // Checks only that the count is accepted, not the value.
        EXPECT_NE(Call(name, "4"), wrong) << name;
        EXPECT_NE(Call(name, "4;"), wrong) << name << ": an empty last part is dropped";
    }
    for (const char* name : {"pi", "fptr", "rptr", "rand"}) {
        EXPECT_NE(Call(name, ""), wrong) << name;
        EXPECT_EQ(Call(name, "1"), wrong) << name;
        EXPECT_EQ(Call(name, ";"), wrong) << name << ": one empty part";
        EXPECT_EQ(Call(name, "1;2"), wrong) << name;
    }
    // Only an empty part at the end is dropped; the one in the middle counts, which makes three.
    EXPECT_EQ(Call("sqrt", "1;;2"), wrong);
    EXPECT_EQ(Call("sqrt", ";"), "0") << "the one part is empty and reads 0";
}

TEST_F(BuiltinFunctionsTest, FunctionsGiveTheirValueTexts) {
    struct Case { const char* name; const char* argument; std::string result; };
    // Text that is no number reads as 0. Rounding by int goes down, so -2.5 gives -3, and str
    // keeps the quotes of its argument but drops outer blanks. The text of pi has 15 significant
    // digits, while the root of 2 has 16.
    const Case cases[] = {
        {"sqrt", "16", "4"},
        {"sqrt", " 2 ", "1.414213562373095"},
        {"sqrt", "-1", "-nan"},
        {"sqrt", "-0", "-0"},
        {"sqrt", "'abc'", "0"},
        {"sqrt", "True", "0"},
        {"sqrt", "1e+20", "10000000000"},
        {"sqrt", "inf", "inf"},
        {"pi", "", "3.14159265358979"},
        {"str", "12", "\"12\""},
        {"str", "'ab'", "\"'ab'\""},
        {"str", " 0.25 ", "\"0.25\""},
        {"int", "2.7", "2"},
        {"int", "-2.5", "-3"},
        {"int", "-0.5", "-1"},
        {"int", "1e+300", "1e+300"},
        {"abs", "-3", "3"},
        {"abs", "-0", "0"},
        {"abs", "-inf", "inf"},
        {"abs", "-nan", "nan"},
    };
    for (const Case& c : cases) EXPECT_EQ(Call(c.name, c.argument), c.result) << c.name << "(" << c.argument << ")";
}

TEST_F(BuiltinFunctionsTest, PointersShowTheCursorPosition) {
    editState.cursorPos = 1;
    settings.seekOffset = 0;
    // The cursor counts from 1 but fptr from 0; rptr adds the seek offset to that.
    EXPECT_EQ(Call("fptr", ""), "0");
    EXPECT_EQ(Call("rptr", ""), "0");
    settings.seekOffset = 100;
    EXPECT_EQ(Call("rptr", ""), "100");
    // Larger than a signed 32-bit number can hold, so a narrowed offset would show.
    editState.cursorPos = 4000000000ull;
    EXPECT_EQ(Call("fptr", ""), "3999999999");
    EXPECT_EQ(Call("rptr", ""), "4000000099");
    editState.cursorPos = 0;
    EXPECT_EQ(Call("fptr", ""), "0") << "no cursor must not read as the largest offset";
}

TEST_F(BuiltinFunctionsTest, RandDrawsFromTheInjectedSource) {
    nextRandom = 0.999;
    EXPECT_EQ(Call("rand", ""), "0.999");
    nextRandom = 0;
    EXPECT_EQ(Call("rand", ""), "0");
    nextRandom = 1e-7;
    EXPECT_EQ(Call("rand", ""), "1e-07");
}

TEST_F(BuiltinFunctionsTest, AnIndexOutsideTheTableIsAnInvalidFunction) {
    EXPECT_EQ(CallBuiltinFunction(0, "1"), Error("Invalid function"));
    // Valid numbers run from 1 to 8, so this is the first one past the table.
    EXPECT_EQ(CallBuiltinFunction(9, ""), Error("Invalid function"));
    EXPECT_EQ(CallBuiltinFunction(-1, ""), Error("Invalid function"));
}

}  // namespace
