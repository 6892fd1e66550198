/*
 * Feeds expressions as text to EvaluateExpression and compares the returned text exactly, so
 * number formatting, quoting and error wording are part of what is checked. Most tests hand a
 * table of cases to one helper, which passes a fake reader for file-mapped variables; that reader
 * logs its arguments for later checks. The fixture starts each test from an empty console session
 * with a fixed random source, and puts the shared editor state and seek offset back afterwards.
 * Variables must be added before the expressions that name them, and the order of adding matters
 * because indexes step from one variable to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/builtin_functions.h"
#include "console/console_variables.h"
#include "console/evaluator.h"
#include "shell/edit_state.h"
#include "shell/settings.h"

namespace {

// An error result is an escape character, the letter e and the message. The literal is split
// because "\x1be" would be read as one longer hex escape.
std::string Error(const std::string& message) { return std::string("\x1b") + "e" + message; }
// Expected form of a string result that was built by repeating or joining; a lone literal keeps
// the quotes it was typed with.
std::string Quoted(const std::string& characters) { return "\"" + characters + "\""; }

// The arguments of one reader call, kept so that a test can check which variable and element were
// asked for.
struct MappedRead {
    int16_t variable;
    int16_t element;
};
std::vector<MappedRead> mappedReads;

// A file map of words whose element i reads 100 + i; element 7 stands for an unknown type.
std::string FakeMappedRead(int16_t variable, int16_t element) {
    mappedReads.push_back({variable, element});
    if (element == 7) return "";
    // The sum is made in int, so element 32767 gives 32867 instead of overflowing int16_t.
    return std::to_string(100 + element);
}

// 0.375 is exact in binary, so the printed result has no rounding in it.
double FixedRandom() { return 0.375; }

class EvaluatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Saved before anything is changed, since some tests write to these globals directly.
        savedState = editState;
        savedSeekOffset = settings.seekOffset;
        ResetConsoleSession();
        mappedReads.clear();
        SetRandomSource(FixedRandom);
    }
    void TearDown() override {
        ResetConsoleSession();
        editState = savedState;
        settings.seekOffset = savedSeekOffset;
    }
    // Adds a variable that holds its value as literal text, the form in which strings carry their
    // own quotes. Its place in the array is the order of adding, which is what an index such as
    // a[1] counts from.
    void AddPlain(const std::string& name, const std::string& value) {
        consoleSession.consoleVars[consoleSession.consoleVarCount++] = ConsoleVariable{name, value, 0, ""};
    }
    // Adds a variable with no value of its own; its elements come from the reader passed to
    // EvaluateExpression.
    void AddMap(const std::string& name, uint64_t mappedOffset, const std::string& type) {
        consoleSession.consoleVars[consoleSession.consoleVarCount++] = ConsoleVariable{name, "", mappedOffset, type};
    }

    EditState savedState;
    uint64_t savedSeekOffset = 0;
};

struct Case {
    std::string expression;
    std::string result;
};

// Uses EXPECT, so one wrong case does not hide those after it; the expression is printed because
// the line number is the same for every case.
void ExpectResults(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(EvaluateExpression(c.expression, FakeMappedRead), c.result) << "expression: " << c.expression;
}

TEST_F(EvaluatorTest, ArithmeticFollowsItsLevelsAndTheirDirections) {
    // The unary minus binds before the power, so -2^2 is (-2)^2 = 4, and powers group from the
    // right, so 2^3^2 is 2^9 = 512. Values side by side multiply at the level of * and /, from
    // left to right: 12 / 3 4 is 4 * 4 = 16. That also explains 1.2.3, which splits into 1.2 and
    // .3 and gives 0.36. Sixteen significant digits are printed, so 10^16 is the first power of
    // ten in exponent form.
    ExpectResults({
        {"1+2", "3"},
        {"  7  -  10 ", "-3"},
        {"-2^2", "4"},
        {"2^3^2", "512"},
        {"2^-1", "0.5"},
        {"2*-3", "-6"},
        {"- -3", "3"},
        {"+5", "5"},
        {"2 3 4", "24"},
        {"2 * 3 4", "24"},
        {"12 / 3 4", "16"},
        {"2(1+2)", "6"},
        {"(2)(3)", "6"},
        {"1 + 2 * 3", "7"},
        {"10 - 2 - 3", "5"},
        {"2 * 3 ^ 2", "18"},
        {"8 / 2 / 2", "2"},
        {"1.2.3", "0.36"},
        {"1/3", "0.3333333333333333"},
        {"10^16", "1e+16"},
        {"10^-5", "1e-05"},
        {"0 * -1", "-0"},
        {"(-8)^3", "-512"},
        {"(-8)^(1/3)", Error("Power is not real")},
        {"0^-1", Error("Division by zero")},
        {"0^0", Error("Power undetermined: 0 ^ 0")},
        {"1/0", Error("Division by zero")},
        {"1/(0 * -1)", Error("Division by zero")},
        {"10^400", "inf"},
        {"-(10^400)", "-inf"},
        {"(10^400) - (10^400)", "-nan"},
        {"(10^400) 2", "inf"},
    });
}

TEST_F(EvaluatorTest, ModulusRoundsHalvesToEvenAndTruncates) {
    // Operands are rounded to integers first, so 7.5 mod 2 is 8 mod 2 = 0, and a divisor of 0.4
    // becomes 0 and counts as division by zero. The remainder takes the sign of the left operand.
    // -2^63 mod -1 needs care because that remainder overflows in C++, while 2^63 itself does not
    // fit a signed 64-bit integer.
    ExpectResults({
        {"2.5 mod 10", "2"},
        {"3.5 mod 10", "4"},
        {"-7 mod 3", "-1"},
        {"7 mod -3", "1"},
        {"7.5 mod 2", "0"},
        {"17 MOD 5", "2"},
        {"2 Mod 3 4", "8"},
        {"7 mod 0.4", Error("Division by zero")},
        {"7 mod -0.5", Error("Division by zero")},
        {"(-2^63) mod -1", "0"},
        {"(2^63) mod 2", Error("Modulus operand out of range")},
        {"(10^400) mod 2", Error("Modulus operand out of range")},
        {"'a' mod 2", Error("Non-numeric operand for modulus")},
    });
}

TEST_F(EvaluatorTest, NumberLiteralsTakeTheirBaseFromTheSuffix) {
    // A literal must begin with a digit or a point, so FFFFFFFFFFFFFFFFh is a name until a 0 is
    // put before it. Hex values are signed 64-bit: sixteen F digits read as -1, and digits above
    // the low 64 bits drop out. A suffix ends the number, so 12h5 is 18 * 5 = 90. There is no
    // exponent notation: the e in 1e5 makes the number invalid.
    ExpectResults({
        {"0FFh", "255"},
        {"0ffH", "255"},
        {"17o", "15"},
        {"17O", "15"},
        {"101b", "5"},
        {"101bd", "5"},
        {"12d", "12"},
        {"007", "7"},
        {".5", "0.5"},
        {"5.", "5"},
        {".", "0"},
        {"12h5", "90"},
        {"2pi", "6.28318530717958"},
        {"FFFFFFFFFFFFFFFFh", Error("Undefined variable: FFFFFFFFFFFFFFFFh")},
        {"0FFFFFFFFFFFFFFFFh", "-1"},
        {"0FFFFFFFFFFFFFFFFh + 2", "1"},
        {"10000000000000000001h", "1"},
        {"1.5h", Error("Hex only supports integers")},
        {"1.5o", Error("Octal only supports integers")},
        {"1.1b", Error("Binary only supports integers")},
        {"19o", Error("Invalid octal number")},
        {"1Ao", Error("Invalid octal number")},
        {"12b", Error("Invalid binary number")},
        {"1e5", Error("Invalid decimal number")},
        {"3a", Error("Invalid decimal number")},
        {"5dd", Error("Invalid decimal number")},
        {"1" + std::string(400, '0'), "inf"},
    });
}

TEST_F(EvaluatorTest, StringsRepeatJoinAndCompare) {
    // A number before a string repeats it, after truncation (2.9 gives two copies) and after any
    // sum, so 1+2 'a' is three copies; zero or less gives an empty string. A repeat may reach
    // 32767 characters, so 16384 'ab', at 32768, fails. Joined strings get double quotes unless
    // they contain one, then single quotes. Comparison goes by unsigned byte, which puts \xe9
    // above z.
    ExpectResults({
        {"'abc'", "'abc'"},
        {"\"it's\"", "\"it's\""},
        {"3 'a'", Quoted("aaa")},
        {"3 'ab'", Quoted("ababab")},
        {"2.9 'ab'", Quoted("abab")},
        {"(10^20) 'ab'", Error("String is too long")},  // a count in exponent form keeps its size
        {"0 'a'", Quoted("")},
        {"-2 'a'", Quoted("")},
        {"1+2 'a'", Quoted("aaa")},
        {"32767 'a'", Quoted(std::string(32767, 'a'))},
        {"16384 'ab'", Error("String is too long")},
        {"40000 'a'", Error("String is too long")},
        {"2147483647 'ab'", Error("String is too long")},
        {"10^16 'ab'", Error("String is too long")},
        {"2147483647 ''", Quoted("")},
        {"99999999999 'a'", Error("String is too long")},
        {"'a' 'b'", Quoted("ab")},
        {"\"a\" 'b' \"c\"", Quoted("abc")},
        {"'a' \"'\"", Quoted("a'")},
        {"'\"' 'b'", "'\"b'"},
        {"2 '\"'", "'\"\"'"},
        {"'\"' \"'\"", Error("Cannot concatenate strings. Both quotes present.")},
        {"'a' + 'b'", Error("Non-numeric operand for addition")},
        {"'a' - 1", Error("Non-numeric operand for substraction")},
        {"'a' * 1", Error("Non-numeric operand for multiplication")},
        {"1 / 'a'", Error("Non-numeric operand for division")},
        {"'a' ^ 2", Error("Non-numeric operand for power")},
        {"'a' 3", "'a'3"},
        {"'b' > 'abc'", "True"},
        {"'ab' < 'abc'", "True"},
        {"'abc' = \"abc\"", "True"},
        {"'ab' <> 'ab'", "False"},
        {"'\xe9' > 'z'", "True"},
        {"'' < 'a'", "True"},
    });
}

TEST_F(EvaluatorTest, ComparisonsAndLogicGiveTrueOrFalse) {
    // 0.1 + 0.2 differs from 0.3 as raw doubles but agrees at 16 digits, and the comparison must
    // say equal. Logical values can be tested for equality but not ordered, which is why 1 < 2 < 3
    // fails: it becomes True < 3. The word not applies after a comparison, so not 1 < 2 negates
    // the whole of 1 < 2. A NaN is unequal even to itself.
    ExpectResults({
        {"0.1 + 0.2 = 0.3", "True"},
        {"1 < 2", "True"},
        {"2 <= 2", "True"},
        {"3 >= 4", "False"},
        {"1 <> 1", "False"},
        {"1 > 2", "False"},
        {"(10^400)-(10^400) <> 1", "True"},
        {"(10^400)-(10^400) = (10^400)-(10^400)", "False"},
        {"(1<2) = (3>2)", "True"},
        {"(1<2) <> (3>2)", "False"},
        {"(1<2) > (3>2)", Error("Cannot compare")},
        {"1 = '1'", Error("Cannot compare")},
        {"1 < 2 < 3", Error("Cannot compare")},
        {"1 = not (1=1)", Error("Cannot compare")},
        {"not (1 = 1)", "False"},
        {"not not (1 = 1)", "True"},
        {"not 1 < 2", "False"},
        {"NOT 1 > 2", "True"},
        {"not 5", Error("Cannot negate non-logic expression")},
        {"1 < 2 and 2 < 3", "True"},
        {"1 < 2 AND 2 > 3", "False"},
        {"1 > 2 or 2 < 3", "True"},
        {"1 < 2 xor 2 < 3", "False"},
        {"1 < 2 Xor 2 > 3", "True"},
        {"1 > 2 or 1 > 2 or 1 < 2", "True"},
        {"1 < 2 and 1 < 2 xor 1 < 2", "False"},
        {"1 and (1<2)", Error("AND cannot operate between non-logical expressions")},
        {"(1<2) or 'a'", Error("OR cannot operate between non-logical expressions")},
        {"(1<2) xor 0", Error("XOR cannot operate between non-logical expressions")},
        {"(1 < 2) 5", "True5"},
        {"1;2", "1;2"},
        {"1 + 1; 'a' 'b'; 2 < 3", "2;\"ab\";True"},
        {"((1<2))", "True"},
    });
}

TEST_F(EvaluatorTest, MalformedExpressionsGiveTheirMessages) {
    // The order of checks shows in which error wins. Literals of a level are read before errors
    // from its groups count, so (1/0) + 1e5 reports the number, while in (1/0) + (1e5) the first
    // group wins. Brackets are matched without regard to quotes: (')') closes at the first
    // parenthesis and leaves a lone quote inside.
    ExpectResults({
        {"", Error("Invalid character: ''")},
        {"    ", Error("Invalid character: ''")},
        {"1 , 2", Error("Invalid character: ','")},
        {"1)", Error("Invalid character: ')'")},
        {"1 \t 2", Error("Invalid character: '\t'")},
        {"(", Error("Unbalanced parentheses")},
        {"((1)", Error("Unbalanced parentheses")},
        {"(')')", Error("String left open")},
        {"'abc", Error("String left open")},
        {"a[1", Error("Expected: ]")},
        {"[1]", Error("Unknown object")},
        {"pi[1]", Error("Unknown object")},
        {"True", Error("Undefined variable: True")},
        {"Zeta + 1", Error("Undefined variable: Zeta")},
        {";1", Error("Illegal as unary: ;")},
        {"* 2", Error("Illegal as unary: *")},
        {"MOD 2", Error("Illegal as unary: MOD")},
        {"1;", Error("Expression ends in operator")},
        {"not", Error("Expression ends in operator")},
        {"1 +", Error("Expression ends in operator")},
        {"- 'a'", Error("Expected number after minus")},
        {"2 * + (1<2)", Error("Expected number after plus")},
        {"2 * * 3", Error("Non-numeric operand for multiplication")},
        {"=<", Error("Illegal as unary: =")},
        {"1 >< 2", Error("Cannot compare")},
        {"(1/0) + 1e5", Error("Invalid decimal number")},
        {"(1/0) + (1e5)", Error("Division by zero")},
        {"()", Error("Invalid character: ''")},
    });
}

TEST_F(EvaluatorTest, BuiltinFunctionsTakeTheGroupAfterTheirName) {
    // The cursor position counts from 1, so fptr is 1 - 1 = 0 and rptr adds the seek offset,
    // giving 100.
    editState.cursorPos = 1;
    settings.seekOffset = 100;
    // The group is evaluated before parameters are counted, so pi() reports the empty group rather
    // than the count. int rounds down, so -2.5 gives -3, unlike the truncation used for indexes.
    // pi has 14 decimals, which is why 2 pi ends in 58.
    ExpectResults({
        {"sqrt(16) + 1", "5"},
        {"sqrt (16)", "4"},
        {"SQRT(16)", "4"},
        {"sqrt(2)", "1.414213562373095"},
        {"sqrt(-1)", "-nan"},
        {"sqrt(-1) = sqrt(-1)", "False"},
        {"sqrt(1/0)", Error("Division by zero")},
        {"sqrt('abc')", "0"},
        {"sqrt", Error("Incorrect number of parameters")},
        {"sqrt(1;2)", Error("Incorrect number of parameters")},
        {"sqrt(1;;2)", Error("Incorrect number of parameters")},
        {"sqrt(1,2)", Error("Invalid character: ','")},
        {"pi", "3.14159265358979"},
        {"2 pi", "6.28318530717958"},
        {"pi(1)", Error("Incorrect number of parameters")},
        {"pi()", Error("Invalid character: ''")},
        {"rand", "0.375"},
        {"rand(5)", Error("Incorrect number of parameters")},
        {"rand()", Error("Invalid character: ''")},
        {"fptr", "0"},
        {"rptr", "100"},
        {"str(12)", Quoted("12")},
        {"str(1/4)", Quoted("0.25")},
        {"str(12) 'x'", Quoted("12x")},
        {"int(2.7)", "2"},
        {"int(-2.5)", "-3"},
        {"int(-0.5)", "-1"},
        {"abs(-3)", "3"},
        {"abs(0 * -1)", "0"},
        {"abs(10^400 * -1)", "inf"},
        {"int(2.7) int(3.2)", "6"},
        {"sqrt(sqrt(sqrt(256)))", "2"},
    });
}

TEST_F(EvaluatorTest, PlainVariablesAndTheirIndexes) {
    AddPlain("a", "1");
    AddPlain("b", "2");
    AddPlain("s", "'hi'");
    AddPlain("flag", "True");
    AddPlain("x", "3");
    // An index moves along the variables in the order added above: a[1] is b, b[-1] is a and a[3]
    // is flag. It is truncated, and one that is not a number counts as 0. Brackets index but
    // parentheses multiply, so x(2) is 3 * 2. A stored True is neither number nor string and is
    // refused when read.
    ExpectResults({
        {"a", "1"},
        {"A + B", "3"},
        {"a[0]", "1"},
        {"a[1]", "2"},
        {"b[-1]", "1"},
        {"a[1+1]", "'hi'"},
        {"a[1.9]", "2"},
        {"a['1']", "1"},
        {"a[(1<2)]", "1"},
        {"a [1]", "2"},
        {"2 s", Quoted("hihi")},
        {"x(2)", "6"},
        {"x x", "9"},
        {"flag", Error("Invalid value type: True")},
        {"a[3]", Error("Invalid value type: True")},
        {"a[5]", Error("Index out of range")},
        {"a[-1]", Error("Index out of range")},
        {"x[1]", Error("Index out of range")},
        {"a[99]", Error("Index out of range")},
        {"a[40000]", Error("Index out of range")},
        {"x[y]", Error("Undefined variable: y")},
        {"a[]", Error("Invalid character: ''")},
        {"a[(]", Error("Unbalanced parentheses")},
    });
}

TEST_F(EvaluatorTest, FileMappedVariablesReadThroughTheReader) {
    AddPlain("a", "1");
    AddMap("v", 11, "word");
    // Indexes here select elements of the map, not neighbouring variables, so negative ones are
    // passed on to the reader. The limits are those of int16_t; 32768 must be refused, not wrapped
    // to -32768.
    ExpectResults({
        {"v", "100"},
        {"v[3]", "103"},
        {"v[-1]", "99"},
        {"v[32767]", "32867"},
        {"v[-32768]", "-32668"},
        {"v[32768]", Error("Index out of range")},
        {"v[7]", Error("Invalid value type: ")},
        {"v[1] + v[2]", "203"},
    });
    // Stops the test here if the reader was not called, since the next lines index into the log.
    ASSERT_GE(mappedReads.size(), 2u);
    // v was added second, and variables are numbered from 1 for the reader.
    EXPECT_EQ(mappedReads[0].variable, 2);
    EXPECT_EQ(mappedReads[0].element, 0);
    EXPECT_EQ(mappedReads[1].element, 3);

    // Without a reader the variable yields the same error as an empty reading, instead of a call
    // through null.
    EXPECT_EQ(EvaluateExpression("v", nullptr), Error("Invalid value type: "));
}

TEST_F(EvaluatorTest, HostileExpressionsEndInAnErrorNotACrash) {
    std::string tokens64, tokens65;
    // Each "1 " is one token, and 64 of them multiply to 1; the 65th passes the limit.
    for (int n = 0; n < 64; ++n) tokens64 += "1 ";
    tokens65 = tokens64 + "1";
    EXPECT_EQ(EvaluateExpression(tokens64), "1");
    EXPECT_EQ(EvaluateExpression(tokens65), Error("Expression is too long"));

    std::string nested = std::string(64, '(') + "1" + std::string(64, ')');
    EXPECT_EQ(EvaluateExpression(nested), "1");
    std::string deeper = std::string(65, '(') + "1" + std::string(65, ')');
    EXPECT_EQ(EvaluateExpression(deeper), Error("Expression is nested too deeply"));
    // Far beyond the limit, to show that depth is refused before recursion can use up the stack.
    std::string veryDeep = std::string(100000, '(') + "1" + std::string(100000, ')');
    EXPECT_EQ(EvaluateExpression(veryDeep), Error("Expression is nested too deeply"));

    // Results side by side could otherwise grow many times over at every level of nesting.
    EXPECT_EQ(EvaluateExpression("1;32767 'a';32767 'a'"), Error("Result is too long"));
    // Two repeats of 32767 and the quotes make 65536 characters, the longest result accepted here;
    // joining one more character is refused. The limit on a single repeat does not apply to the
    // joined string.
    std::string longest = Quoted(std::string(32767, 'a') + std::string(32767, 'b'));
    EXPECT_EQ(EvaluateExpression("32767 'a' 32767 'b'"), longest);
    EXPECT_EQ(EvaluateExpression("(32767 'a' 32767 'b') 'c'"), Error("Result is too long"));
}

}  // namespace
