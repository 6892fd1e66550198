/*
 * Feeds console statements to the interpreter, singly through ExecuteStatement or as a stored
 * script through RunConsoleScript, and compares what they print as one joined string. Statements
 * act on shared globals: the console session with its variables and maps, the edit state, and an
 * open data file that starts as 32 bytes of 0xEE. Variables and the echo switch last from one call
 * to the next until ResetConsoleSession, which the table tests call before each case. Tests that
 * write to the file also read it back from disk.
 */
#include <cstdint>
#include <string>
#include <vector>

#include "console/console_page.h"
#include "console/console_variables.h"
#include "console/script_store.h"
#include "console/statement_interpreter.h"
#include "console/typed_file_values.h"
#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "tests/support/test_env.h"

namespace {

using Bytes = std::vector<uint8_t>;

class StatementTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        HeadlessSetIdleLimit(1000000);
        Open(Bytes(32, 0xEE), true, false);
    }
    void TearDown() override {
        // Write failures are injected globally. A test may end with one still armed, as the save
        // test does, and it would then hit the next test's files.
        InjectWriteFailure(-1);
        ProgramDirTest::TearDown();
    }
    // Replaces the open file and starts a fresh edit state. The console session is left alone, so
    // maps made earlier still work on the new file. It returns void because ASSERT_EQ needs that.
    void Open(const Bytes& bytes, bool writing, bool growth) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        WriteBytes(Path("data.bin"), bytes);
        // The file itself is opened for writing in both modes; a refusal to write therefore comes
        // from writeEnabled and not from the system.
        ASSERT_EQ(FileOpen(inputFile, Path("data.bin"), FileMode::ReadWrite), 0);
        editState = EditState{};
        editState.writeEnabled = writing ? kOn : kOff;
        editState.growAllowed = growth ? kOn : kOff;
        editState.fileSize = bytes.size();
        // Comes after the growth flag and the size, because the end is worked out from this state.
        editState.editableEnd = EditableEndFor(editState);
        editState.cursorPos = 1;
    }
    // The lines printed since the last call, oldest first, joined by "|".
    static std::string Output() {
        std::string joined;
        // The newest line is at index 0, hence the downward count. An empty line adds nothing but
        // its separator: "Unknown command|" means the message followed by a blank line, and "||"
        // marks a blank line between two others.
        for (int n = consoleSession.outputCount; n >= 1; --n) joined += consoleSession.consoleOutput[n - 1] + (n > 1 ? "|" : "");
        consoleSession.outputCount = 0;
        return joined;
    }
    static std::string Execute(const std::vector<std::string>& statements) {
        for (const std::string& s : statements) ExecuteStatement(s);
        return Output();
    }
    // Variables are not reset here, so a caller that needs a clean session has to reset it first.
    static std::string RunScript(const std::vector<std::string>& lines) {
        ClearScript();
        for (const std::string& line : lines) AppendScriptLine(line);
        RunConsoleScript();
        return Output();
    }
    Bytes File() const { return ReadBytes(Path("data.bin")); }
};

struct StatementCase {
    std::vector<std::string> statements;
    std::string output;
};

TEST_F(StatementTest, StatementsAndTheirMessages) {
    // An index on a plain variable steps through the variable table: with a in the first slot and
    // b in the second, a[1] = 5 changes b. A negative index such as -3 acts on a itself, 99 is
    // still accepted and 100 is refused. The mapped WORD reads 0xEEEE, which is 61166 - 65536 =
    // -4370 as a signed value. After "echo off" error messages vanish, but the result of "echo
    // 1+1" still prints.
    const StatementCase cases[] = {
        {{""}, "Unknown command|"},
        {{"   ;", "; x = 1", "echo 5 ; comment"}, "Undefined variable: comment|"},
        {{"frobnicate 1"}, "Unknown command|"},
        {{"2x = 1"}, "Command cannot start with a number"},
        {{"x2 = 1", "echo x2"}, "1"},
        {{"X = 1", "x = x + 1", "echo x"}, "2"},
        {{"a = 1", "b = 2", "a[-3] = 5", "echo a", "echo b"}, "5|2"},
        {{"a = 1", "b = 2", "a[1] = 5", "echo a", "echo b"}, "1|5"},
        {{"a = 1", "a[1 = 2"}, "Invalid index|"},
        {{"a = 1", "a[q] = 2"}, "Invalid index|"},
        {{"a = 1", "a[40000] = 2", "echo a"}, "Invalid index||1"},
        {{"a = 1", "a[99] = 2"}, ""},
        {{"a = 1", "a[100] = 2"}, "Invalid index|"},
        {{"echo off", "b = c", "clear x", "echo 1+1", "echo on", "clear x"}, "2|Expected: What to clear|"},
        {{"echo 'abc'", "echo \"d\"", "echo 1 < 2"}, "abc|d|True"},
        {{"echo 1 +"}, "Expression ends in operator|"},
        {{"x = 1 +"}, "Expression ends in operator"},
        {{"echo = 5", "echo echo"}, "5"},
        {{"sqrt = 1"}, "Cannot assign value to a function"},
        {{"clear vars", "clear SCRIPT", "clear"}, "All vars cleared||Script cleared||Expected: What to clear|"},
        {{"x = 1", "clear vars", "echo x"}, "All vars cleared||Undefined variable: x|"},
        {{"map v 10 byte", "map v, 10 byte"}, "Syntax error||Syntax error|"},
        {{"map v, -1, byte", "map v, 1 +, byte"}, "Invalid seek||Expression ends in operator|"},
        {{"map V, 4, WORD", "echo v"}, "File map created||-4370"},
        {{"fptr 1 +", "fptr -1", "fptr 32"}, "Invalid expression||Cannot seek. Out of bounds||Cannot seek. Out of bounds|"},
        // Numbers in exponent form keep their size: a huge place is never read as a small one.
        {{"fptr 10^17", "map v, -10^20, byte"}, "Cannot seek. Out of bounds||Invalid seek|"},
        {{"if 5 then echo 1", "if 1 < 2 then echo 2", "if x then echo 3", "if 1<2 THEN echo 4"},
         "2|Invalid condition||Invalid condition|"},
        {{"save 'x'"}, "Script is empty. Nothing to save!|"},
        {{"do", "endif", "loop", "exit", "else"}, ""},
    };
    for (const StatementCase& c : cases) {
        // Without this, variables, maps or an "echo off" from one case would change the output of
        // the next.
        ResetConsoleSession();
        std::string what;
        for (const std::string& s : c.statements) what += s + " / ";
        EXPECT_EQ(Execute(c.statements), c.output) << what;
    }
}

TEST_F(StatementTest, TheTableHoldsAHundredVariables) {
    for (int n = 1; n <= 100; n++) ExecuteStatement("v" + std::to_string(n) + " = " + std::to_string(n));
    EXPECT_EQ(Output(), "");
    // A full table refuses new names, from an assignment and from map alike, but still lets an
    // existing variable change.
    EXPECT_EQ(Execute({"w = 1", "map m, 1, byte", "v100 = 7", "echo v100"}), "Too many variables!|Too many variables!|7");
}

TEST_F(StatementTest, FptrMovesTheCursorAndAsksForARedraw) {
    EXPECT_EQ(Execute({"fptr 0"}), "");
    // fptr counts from 0 and the cursor from 1, so fptr 31 reaches position 32, the last byte of
    // the file.
    EXPECT_EQ(editState.cursorPos, 1u);
    EXPECT_EQ(consoleSession.redrawRequest, 255);
    EXPECT_EQ(Execute({"fptr 31"}), "");
    EXPECT_EQ(editState.cursorPos, 32u);
}

TEST_F(StatementTest, AssignmentsToAMapWriteIntoTheFile) {
    EXPECT_EQ(Execute({"map v, 10, word", "v[2] = 7"}), "File map created|");
    EXPECT_EQ(consoleSession.redrawRequest, 255);
    Bytes expected(32, 0xEE);
    // Element 2 of a word map at 10 lies at 10 + 2 * 2 = 14. The low byte comes first, so 7 is
    // stored as 7, 0.
    expected[14] = 7;
    expected[15] = 0;
    EXPECT_EQ(File(), expected);
    EXPECT_EQ(Execute({"echo v[2] * 2"}), "14");

    editState.writeEnabled = kOff;
    // Cleared by hand so that the check below can show that a refused write asks for no redraw.
    consoleSession.redrawRequest = 0;
    EXPECT_EQ(Execute({"v = 1"}), "Writing not allowed|");
    EXPECT_EQ(consoleSession.redrawRequest, 0);
    EXPECT_EQ(File(), expected);
}

TEST_F(StatementTest, AMapWritePastTheEndNeedsGrowth) {
    Execute({"map v, 10, qword"});
    // With growth off the file may not grow behind the user's back.
    EXPECT_EQ(Execute({"v[5000] = 1", "v[2] = 1"}), "Cannot seek. Out of bounds||Cannot seek. Out of bounds|");
    // A map may be created at a place far outside the file; the bounds are checked when it is
    // written.
    EXPECT_EQ(Execute({"v[10^16] = 7", "map w, 10^16, byte", "w = 9"}),
              "Invalid index||File map created||Cannot seek. Out of bounds|");
    EXPECT_EQ(File(), Bytes(32, 0xEE));

    Open(Bytes(32, 0xEE), true, true);
    // The same v as before, now with growth on, so the write that was refused goes through.
    EXPECT_EQ(Execute({"v[5000] = 1"}), "");
    Bytes file = File();
    // Element 5000 starts at 10 + 40000 = 40010 and takes 8 bytes, giving 40018. The gap after the
    // old end is filled with zeros, which offset 100 samples.
    ASSERT_EQ(file.size(), 10u + 5000 * 8 + 8);
    EXPECT_EQ(file[10 + 5000 * 8], 1);
    EXPECT_EQ(file[100], 0);
    EXPECT_EQ(editState.fileSize, file.size());
}

TEST_F(StatementTest, MapWritesThatFailAreReported) {
    // The type name is not checked by map but at the first assignment, which then leaves the file
    // as it was.
    EXPECT_EQ(Execute({"map f, 0, float", "f = 1"}), "File map created||Unknown data type: float|");
    EXPECT_EQ(File(), Bytes(32, 0xEE));

    // The output of these two is dropped here. With the echo off, the message below shows that a
    // failed write is reported regardless.
    Execute({"map v, 0, byte", "echo off"});
    InjectWriteFailure(0);
    EXPECT_EQ(Execute({"v = 1"}), "Cannot write to the file|");
    InjectWriteFailure(-1);
    EXPECT_EQ(File(), Bytes(32, 0xEE));
    EXPECT_EQ(consoleSession.redrawRequest, 255);
}

TEST_F(StatementTest, ScriptsRunTheirFlowStatements) {
    // In the block form 5 and -1 count as true, while 0.5, 4294967296 (2^32, whose low 32 bits are
    // zero) and the text 'true' do not. The one-line form tested above differs: "if 5 then echo 1"
    // prints nothing. A skipped block must also skip a nested If together with its Else, so the
    // fourth script from a false outer If prints d and not b. The last "|" is the blank line that
    // ends a run.
    const StatementCase cases[] = {
        {{"x = 0", "do", "x = x + 1", "if x = 3 then exit", "loop", "echo x"}, "3|"},
        {{"if 5 then", "echo 'yes'", "else", "echo 'no'", "endif"}, "yes|"},
        {{"if 0 then", "echo 'yes'", "else", "echo 'no'", "endif", "echo 'after'"}, "no|after|"},
        {{"if -1 then", "echo 1", "endif", "if 0.5 then", "echo 2", "endif", "if 4294967296 then", "echo 3",
          "endif", "if 'true' then", "echo 4", "endif", "IF 1 < 2 THEN", "echo 5", "ENDIF"},
         "1|5|"},
        {{"if 0 then", "  If 1 then", "echo 'a'", "else", "echo 'b'", "endif", "echo 'c'", "else", "echo 'd'",
          "endif"},
         "d|"},
        {{"if 1 then", "if 0 then", "echo 'a'", "else", "echo 'b'", "endif", "else", "echo 'c'", "endif"}, "b|"},
        {{"echo 1", "loop", "echo 2"}, "1|Loop without Do||"},
        {{"if 0 then", "echo 1"}, "If without EndIf||"},
        {{"if 1 then", "echo 1", "else", "echo 2"}, "1|Else without EndIf||"},
        {{"if nothing then", "echo 1", "endif", "echo 2"}, "Invalid condition||"},
        {{"do", "exit", "echo 1", "loop", "echo 2"}, "2|"},
        {{"x = 1", "", "clear script", "echo x"}, "Script cleared||"},
    };
    for (const StatementCase& c : cases) {
        ResetConsoleSession();
        std::string what;
        for (const std::string& s : c.statements) what += s + " / ";
        EXPECT_EQ(RunScript(c.statements), c.output) << what;
    }
}

TEST_F(StatementTest, CtrlCInterruptsARun) {
    // The script loops forever, so Ctrl+C is its one way out. The five keys before it must be read
    // and passed over without stopping the run.
    HeadlessKeys(std::string(5, 'x') + "\x03");
    EXPECT_EQ(RunScript({"do", "loop"}), "Interrupted by user||");
}

TEST_F(StatementTest, SaveWritesTheScriptAsText) {
    ClearScript();
    AppendScriptLine("x = 1");
    AppendScriptLine("");
    AppendScriptLine("  echo x");
    const std::string end = std::string(PlatformName()) == "Windows" ? "\r\n" : "\n";  // the platform's text files
    const std::string lines = "x = 1" + end + end + "  echo x" + end;

    // A name without an extension gets .kav, while an existing .KAV is accepted in either case and
    // kept as typed. Blank lines and leading spaces must reach the file unchanged.
    EXPECT_EQ(Execute({"save '" + Path("abc") + "'", "save \"" + Path("def.KAV") + "\""}), "");
    EXPECT_EQ(ReadBytes(Path("abc.kav")), Bytes(lines.begin(), lines.end()));
    EXPECT_EQ(ReadBytes(Path("def.KAV")), Bytes(lines.begin(), lines.end()));

    EXPECT_EQ(Execute({"save 5", "save 1 +"}), "Name is not a string||Expression ends in operator|");
    const std::string missing = Path("no-such-dir/abc.kav");
    // The message names the path after the extension was added, which is the file that was really
    // tried.
    EXPECT_EQ(Execute({"save '" + Path("no-such-dir/abc") + "'"}), "Cannot open file '" + missing + "'|");

    // A write that fails is reported even with the echo off.
    Execute({"echo off"});
    InjectWriteFailure(0);
    EXPECT_EQ(Execute({"save '" + Path("ghi") + "'"}), "Cannot write file '" + Path("ghi.kav") + "'|");
}

}  // namespace
