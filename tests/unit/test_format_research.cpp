/*
 * Drives the format research page with scripted keys and checks both the message drawn on screen
 * and the bytes left in research.dat. The tests write a file built by Research or Header, let
 * RunPage show the page, and read the file back to see whether it was kept or begun anew. The
 * fixture's open file is called data.bin, and research counts as its own when the stored name
 * matches. The write failure switch and the key script are shared state, so the fixture disarms
 * the first and RunPage checks that the second was used up.
 */
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "app/command_dispatch.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"
#include "tools/format_research.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// research.dat as a research for `name` with `records` records and `extra` bytes of a partial one.
Bytes Research(const std::string& name, size_t records, size_t extra = 0) {
    // The name's length byte and the name sit at the front of a 256-byte head, and 16-byte records
    // follow. Five records and 7 extra bytes give 256 + 80 + 7 = 343 bytes.
    Bytes b(256 + 16 * records + extra, 0xEE);
    b[0] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), b.begin() + 1);
    return b;
}

Bytes Header(const std::string& name) {
    Bytes b{static_cast<uint8_t>(name.size())};
    b.insert(b.end(), name.begin(), name.end());
    return b;
}

class FormatResearchTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        // The blanks must not count as part of the name: the headers expected below hold the eight
        // bytes of "data.bin".
        editState.fileName.Set("  data.bin ");
    }
    void TearDown() override {
        InjectWriteFailure(-1);
        ReleaseFonts();
        ProgramDirTest::TearDown();
    }
    fs::path ResearchPath() const { return dir / "research.dat"; }
    // Runs the page with one key; the message it showed.
    std::string RunPage() {
        HeadlessKeys("x");
        EXPECT_NO_THROW(RunFormatResearch());
        EXPECT_EQ(HeadlessPendingSteps(), 0u);
        // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
        // empty string.
        std::string s = ScreenText(24, 48, 60, 0xFFB4B4B4, 0xFF404040);
        return s.substr(0, s.find_last_not_of(' ') + 1);
    }
};

TEST_F(FormatResearchTest, NoResearchIsShownAndNotCreated) {
    EXPECT_EQ(RunPage(), "No research in process");
    EXPECT_FALSE(fs::exists(ResearchPath()));
    // A directory of that name is no research either, and stays; the Data menu's command reaches the page.
    fs::create_directory(ResearchPath());
    HeadlessKeys("x");
    EXPECT_TRUE(RunMenuCommand(15));
    EXPECT_EQ(ScreenText(24, 48, 22, 0xFFB4B4B4, 0xFF404040), "No research in process");
    EXPECT_TRUE(fs::is_directory(ResearchPath()));
}

TEST_F(FormatResearchTest, TheOpenFileIsNeverReplacedEvenWhenItIsTheResearchFile) {
    WriteText(ResearchPath(), "user's bytes");
    OpenDataFile(ReadBytes(ResearchPath()));
    inputPath = ResearchPath().string();
    editState.fileName.Set("research.dat");
    EXPECT_EQ(RunPage(), "No research in process");
    // data.bin received the same bytes from OpenDataFile, so it serves as the reference for an
    // unchanged research.dat.
    EXPECT_EQ(ReadBytes(ResearchPath()), ReadBytes(dir / "data.bin"));
}

TEST_F(FormatResearchTest, CountsWholeRecordsOfTheOpenFilesResearch) {
    struct Case {
        Bytes file;
        const char* message;
    };
    // 70000 lies above 65535, so a count kept in 16 bits would show 4464. The bare header is 9
    // bytes long, shorter than the 256-byte head, and must count as 0 instead of wrapping below
    // zero.
    const Case cases[] = {
        {Research("data.bin", 5, 7), "Research in process, with 5 possibilities"},
        {Research("data.bin", 0), "Research in process, with 0 possibilities"},
        {Research("data.bin", 70000), "Research in process, with 70000 possibilities"},
        {Header("data.bin"), "Research in process, with 0 possibilities"},
    };
    for (const Case& c : cases) {
        WriteBytes(ResearchPath(), c.file);
        EXPECT_EQ(RunPage(), c.message);
        EXPECT_EQ(ReadBytes(ResearchPath()), c.file);
    }
    EXPECT_EQ(CountPossibilities(255), 0u);
    EXPECT_EQ(CountPossibilities(271), 0u);
    EXPECT_EQ(CountPossibilities(272), 1u);
}

TEST_F(FormatResearchTest, ResearchOfAnotherFileIsStartedAnew) {
    // The entries with lengths 8 and 200 promise more name bytes than the file holds, so the
    // comparison must stop at the end of the file.
    const Bytes others[] = {
        Research("other.bin", 12),
        Research("DATA.BIN", 3),         // names compare byte for byte
        Research("data.bin2", 3),
        Research(" data.bin", 3),
        {},                               // empty
        {8, 'd', 'a', 't', 'a'},          // the name cut short
        {200, 'd', 'a', 't', 'a', '.', 'b', 'i', 'n'},
        {0},
    };
    for (const Bytes& other : others) {
        WriteBytes(ResearchPath(), other);
        EXPECT_EQ(RunPage(), "Research in process, with 0 possibilities");
        EXPECT_EQ(ReadBytes(ResearchPath()), Header("data.bin"));
        // The second visit finds the research its own and still counts none.
        EXPECT_EQ(RunPage(), "Research in process, with 0 possibilities");
        EXPECT_EQ(ReadBytes(ResearchPath()), Header("data.bin"));
    }
}

TEST_F(FormatResearchTest, FailedWriteOfNewResearchIsReported) {
    WriteBytes(ResearchPath(), Research("other.bin", 2));
    InjectWriteFailure(0);
    const ResearchStatus status = CheckFormatResearch();
    EXPECT_TRUE(status.writeFailed);
    EXPECT_EQ(status.message, "Research in process, with 0 possibilities");

    // The page shows the problem in a box (one key) and then its message (one key).
    WriteBytes(ResearchPath(), Research("other.bin", 2));
    // This key answers the box and RunPage adds the one for the message; its check for pending
    // steps proves that both were read.
    HeadlessKeys("x");
    EXPECT_EQ(RunPage(), "Research in process, with 0 possibilities");
    EXPECT_EQ(buttonCount, 0);
}

}  // namespace
