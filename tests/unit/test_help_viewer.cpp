/*
 * Checks the help viewer from the parsing of its file up to whole scripted visits. BuildHelpFile
 * turns sections into the bytes of kavel.hlp; some tests then call the loading, line drawing and
 * scrolling functions directly, while others queue keys and mouse states and let RunViewer play
 * them. Results are read from the topic, the viewer state and the frame buffer, which starts out
 * filled with one marker colour. Input has to be queued before the viewer runs, and visits that
 * use the mouse begin with PointerAtRest, since the viewer reads the pointer on entry.
 */
#include <algorithm>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "app/command_dispatch.h"
#include "shell/dialog_widgets.h"
#include "shell/edit_state.h"
#include "shell/help_viewer.h"
#include "shell/text_drawing.h"
#include "tests/support/test_env.h"

namespace {

// Differs from the page colours below, so a pixel that still holds it has not been drawn on.
constexpr uint32_t kUntouched = 0x12345678;
constexpr uint32_t kText = 0xFFB4B4B4, kBack = 0xFF202020, kLinkColour = 0xFF00FAFA, kBlack = 0xFF000000;

struct FixtureSection {
    std::string name, title;
    std::vector<std::string> lines;
};

// Stores the value low byte first over bytes that must already exist: 0x0102 becomes 02 01 00 00.
// Nothing is appended, so the caller sizes the vector beforehand.
void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The length takes one byte, so a text may have at most 255 bytes; a longer one would put the
// length out of step with the bytes behind it.
void PutText(std::vector<uint8_t>& bytes, const std::string& text) {
    bytes.push_back(static_cast<uint8_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A help file as the viewer reads it; the last line of each section gets the end mark.
std::vector<uint8_t> BuildHelpFile(const std::vector<FixtureSection>& sections, bool endMark = true) {
    // The section count takes two bytes, low byte first. The high one is fixed at 0 here, which
    // limits a fixture to 255 sections.
    std::vector<uint8_t> bytes = {'K', 'H', 'L', 'P', static_cast<uint8_t>(sections.size()), 0};
    // The offset table is reserved before any text is appended, so that the entries can be filled
    // in as the positions become known. With three sections the first name starts at index 6 + 12
    // = 18.
    bytes.resize(6 + 4 * sections.size());
    for (size_t k = 0; k < sections.size(); k++) {
        // Table entries count file positions from 1. In a file of one section the name starts at
        // index 10 and the entry holds 11.
        PutU32(bytes, 6 + 4 * k, static_cast<uint32_t>(bytes.size() + 1));
        PutText(bytes, sections[k].name);
        PutText(bytes, sections[k].title);
        for (size_t i = 0; i < sections[k].lines.size(); i++) {
            bool last = i + 1 == sections[k].lines.size();
            // The end mark becomes part of the last line's own text and length. A section without
            // lines therefore gets none, whatever endMark says.
            PutText(bytes, sections[k].lines[i] + (last && endMark ? "\x1f\x1a" : ""));
        }
    }
    return bytes;
}

std::string Mark(int code) { return std::string("\x1f") + static_cast<char>(code); }
// The four colour bytes go low byte first, so 0x00123456 is stored as 56 34 12 00. They are
// appended one at a time because a zero byte would end a C string literal early.
std::string Colour(int code, uint32_t argb) {
    std::string s = Mark(code);
    for (int i = 0; i < 4; i++) s += static_cast<char>(argb >> (8 * i));
    return s;
}
// The target is a 16-bit number, low byte first. A negative section is possible for testing bad
// links: -1 becomes FF FF.
std::string LinkStart(int section) {
    return Mark(27) + static_cast<char>(section & 0xFF) + static_cast<char>((section >> 8) & 0xFF);
}
std::string Link(int section, const std::string& text) { return LinkStart(section) + text + Mark(28); }

class HelpViewerTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        PrepareShell();
        // Several tests call RenderHelpLine without running the viewer, so the font has to be
        // selected here.
        currentFont = UiFont();
        // The pressed state of the back icon is tested by the colour of one pixel, which holds for
        // the icon as drawn without a sheet.
        ReleaseIconSheet();
        std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
    }
    void WriteHelp(const std::vector<uint8_t>& bytes) { WriteBytes(dir / "kavel.hlp", bytes); }
    std::string HelpPath() const { return Path("kavel.hlp"); }

    // The viewer on the scripted input; false when the script ran out before it returned.
    // The first mouse state is the one the viewer reads on entry.
    static bool RunViewer(std::string& topic) {
        try {
            // The topic goes in as a name or number and comes back as the name of the section last
            // shown, which is how the tests see where the viewer ended.
            RunHelpViewer(topic);
            return true;
        } catch (const HeadlessScriptEnd&) {
            return false;
        }
    }
    // A pointer at rest for the viewer's entry read and for the release wait of its first page.
    static void PointerAtRest() {
        HeadlessMouse(300, 200, 0, 0);
        HeadlessMouse(300, 200, 0, 0);
    }
    // The release has to follow the press, because a page that opens waits for the buttons to be
    // let go before it takes further input.
    static void Click(int x, int y) {
        HeadlessMouse(x, y, 1);
        HeadlessMouse(x, y, 0);
    }
    static void Idle(int polls) {
        ScriptStep s;
        s.kind = ScriptStep::Idle;
        s.polls = polls;
        HeadlessScript({s});
    }
    std::string Header(const std::string& title) const {
        std::string text = "  HELP : " + title + "  ";
        // The title is centred without its two blanks on either side, hence the 4 taken off the
        // length, at 4 pixels for half a character. "  HELP : Beta  " has 15 characters and is
        // read from x = 304 - 44 = 260, which puts its middle at 320.
        return ScreenText(304 - 4 * static_cast<int>(text.size() - 4), 24, static_cast<int>(text.size()), 0xFFC8C8C8,
                          0xFF404040);
    }
};

TEST_F(HelpViewerTest, TopicIsFoundByNameOrByNumber) {
    // Sections are numbered from 1 in file order, so "3" is beta. The cases below show that names
    // are compared with their case, and that a number may have blanks before it and other text
    // after it.
    WriteHelp(BuildHelpFile({{"home", "Start", {"first"}}, {"alpha", "Alpha", {"a1", "a2"}}, {"beta", "Beta", {"b"}}}));
    struct Case {
        const char* topic;
        bool found;
        const char* name;
    } cases[] = {
        {"home", true, "home"}, {"beta", true, "beta"}, {"3", true, "beta"}, {"  2", true, "alpha"},
        {"2nd", true, "alpha"}, {"Beta", false, ""},    {"4", false, ""},    {"-1", false, ""},
        {"0", false, ""},       {"", false, ""},
    };
    for (const Case& c : cases) {
        // A fresh section for each topic, so that the empty name expected after a failed search
        // cannot be a leftover from the pass before.
        HelpSection s;
        EXPECT_EQ(LoadHelpSection(HelpPath(), c.topic, s), c.found) << c.topic;
        EXPECT_EQ(s.name, c.name) << c.topic;
        if (c.found) {
            EXPECT_EQ(s.sectionCount, 3);
        }
    }
    HelpSection alpha;
    ASSERT_TRUE(LoadHelpSection(HelpPath(), "alpha", alpha));
    EXPECT_EQ(alpha.title, "Alpha");
    // Loading keeps the end mark in the last line; it is the drawing of the line that acts on it.
    EXPECT_EQ(alpha.lines, (std::vector<std::string>{"a1", "a2\x1f\x1a"}));

    std::string topic = "3";
    HeadlessKeys("\x1b");
    ASSERT_TRUE(RunViewer(topic));
    EXPECT_EQ(topic, "beta");
    EXPECT_EQ(Header("Beta"), "  HELP : Beta  ");
    EXPECT_EQ(ScreenText(24, 48, 1, kText, kBack), "b");

    // The marker colour is put back after the page above, so that the check after the loop can
    // prove that a missing topic draws nothing at all.
    std::fill_n(FrameBuffer(), kScreenWidth * kScreenHeight, kUntouched);
    for (const char* missing : {"gamma", "9"}) {
        topic = missing;
        HeadlessKeys("\x1b");
        ASSERT_TRUE(RunViewer(topic));
        EXPECT_EQ(topic, missing);
        EXPECT_EQ(HeadlessPendingSteps(), 1u) << "returned before reading a key";
        // Takes out the Esc that the viewer left unread; otherwise the next pass would find two
        // pending steps.
        ReadKey();
    }
    EXPECT_TRUE(std::all_of(FrameBuffer(), FrameBuffer() + kScreenWidth * kScreenHeight,
                            [](uint32_t p) { return p == kUntouched; }));
}

TEST_F(HelpViewerTest, MarkupDrawsStylesAndRecordsLinks) {
    HelpViewerState v;
    // Sets the range of valid link targets to 1 to 5 for the links tried below.
    v.section.sectionCount = 5;
    int x = 24, y = 48;
    SetTextColours(kText, kBack);  // as the page redraw does before its first line
    // Plain, a colour with underline, a link (restoring both), more text, a link without its end.
    RenderHelpLine(v, "ab" + Colour(1, 0x00123456) + Mark(4) + "c" + Link(3, "de") + "fg" + LinkStart(4) + "hi", x, y);
    EXPECT_EQ(x, 24);
    EXPECT_EQ(y, 64);
    ASSERT_EQ(v.linkCount, 2);
    // Characters are 8 pixels wide from x = 24: "ab" fills 24 to 39, "c" 40 to 47 and "de" 48 to
    // 63, with x2 being the last pixel that belongs to the link. "fg" takes the next 16 pixels, so
    // the open link starts at 80.
    EXPECT_EQ(v.links[0].x1, 48);
    EXPECT_EQ(v.links[0].x2, 63);
    EXPECT_EQ(v.links[0].y, 48);
    EXPECT_EQ(v.links[0].section, 3);
    EXPECT_EQ(v.links[1].x1, 80);
    EXPECT_EQ(v.links[1].x2, 623) << "a link left open reaches the end of its line";
    EXPECT_EQ(v.links[1].section, 4);

    EXPECT_EQ(ScreenText(24, 48, 2, kText, kBack), "ab");
    EXPECT_EQ(ReadPixel(40, 62), 0xFF123456u) << "underline in the chosen colour";
    EXPECT_EQ(ReadPixel(48, 62), kLinkColour) << "link underline";
    EXPECT_EQ(ReadPixel(49, 63), kBlack) << "link shadow";
    EXPECT_EQ(ReadPixel(64, 62), 0xFF123456u) << "colour and underline restored after the link";
    EXPECT_NE(ReadPixel(64, 63), kBlack) << "no shadow after the link";
    // Markup outlives its line: the link left open keeps its style and its palette colour for
    // whatever is drawn next. That is why the markup is reset by hand before the next case.
    EXPECT_TRUE(v.markup.linkStyle);
    EXPECT_EQ(textPalette[3], kLinkColour);

    // A link end restores box mode too and gives the text colours back.
    v.markup = HelpMarkup{};
    RenderHelpLine(v, Mark(6) + Link(2, "x") + "yz", x, y);
    EXPECT_TRUE(v.markup.box);
    EXPECT_FALSE(v.markup.linkStyle);
    EXPECT_FALSE(v.markup.underline);
    EXPECT_EQ(v.markup.foreground, kText);
    EXPECT_EQ(textPalette[3], kText);
    EXPECT_EQ(textPalette[0], kBack);
    // Links add up over the lines drawn into one state: two from the first line and one from this.
    EXPECT_EQ(v.linkCount, 3);

    // Links to no section are drawn but not recorded; cut markup drops the rest of its line;
    // the end mark stops the line where it stands.
    v.markup = HelpMarkup{};
    // With five sections, 0, 6 and -1 are outside the valid range, so the count stays at 3.
    RenderHelpLine(v, Link(0, "a") + Link(6, "b") + Link(-1, "c"), x, y);
    EXPECT_EQ(v.linkCount, 3);
    // The cuts are a colour with one of its four bytes, an escape byte without a code, and a link
    // with one of its two target bytes. Each line still has to end properly, with y one row of 16
    // pixels lower and x back at 24.
    for (const std::string& cut : {std::string("ab\x1f\x01\x12"), std::string("ab\x1f"), Mark(27) + "\x02"}) {
        int before = y;
        RenderHelpLine(v, cut, x, y);
        EXPECT_EQ(y, before + 16);
        EXPECT_EQ(x, 24);
    }
    int before = y;
    // The literal is split because "c" and "d" are hex digits and would otherwise be read as part
    // of the \x1a escape.
    RenderHelpLine(v, "ab\x1f\x1a" "cd", x, y);
    // The end mark leaves y on the same row, where an ordinary line end would have moved it down
    // by 16.
    EXPECT_EQ(y, before);
    EXPECT_EQ(ScreenText(24, before, 2, kText, kBack), "ab");
    EXPECT_EQ(ReadPixel(40, before + 4), kUntouched) << "nothing after the end mark";
}

TEST_F(HelpViewerTest, LongLinesAreClippedAtTheTextAreaEdge) {
    HelpViewerState v;
    v.section.sectionCount = 2;
    int x = 24, y = 48;
    // 80 characters from x = 24 would reach 664, while the text area ends before 624 and so holds
    // 75 of them.
    RenderHelpLine(v, std::string(80, 'W'), x, y);
    RenderHelpLine(v, Mark(4) + std::string(80, 'W'), x, y);
    // 70 blanks put the link at 24 + 560 = 584. Its ten characters would run to 663, so the
    // clickable part is cut at 623. The 78 blanks of the next line put its link at 648, beyond the
    // edge.
    RenderHelpLine(v, std::string(70, ' ') + Link(2, "abcdefghij"), x, y);
    RenderHelpLine(v, std::string(78, ' ') + Link(2, "late"), x, y);
    for (int py = 48; py < 48 + 4 * 16 + 1; py++)
        for (int px = 624; px < kScreenWidth; px++) ASSERT_EQ(ReadPixel(px, py), kUntouched) << px << "," << py;
    EXPECT_EQ(ReadPixel(623, 62 + 16), kText) << "underline up to the edge";
    ASSERT_EQ(v.linkCount, 1) << "a link that starts past the edge is not clickable";
    EXPECT_EQ(v.links[0].x1, 584);
    EXPECT_EQ(v.links[0].x2, 623);
}

TEST(HelpScrolling, ThumbAndScrollMaths) {
    struct Thumb {
        int lines, first, height, y;
    } thumbs[] = {
        {20, 1, 135, 48}, {20, 8, 135, 121}, {5, 1, 208, 48}, {1, 1, 208, 48},
        {32, 2, 84, 54},  // 84.5 and 6.5 round to even
        {16, 2, 169, 61}, {200, 188, 14, 242}, {0, 1, 208, 48},
    };
    for (const Thumb& t : thumbs) {
        ThumbGeometry g = HelpThumb(t.lines, t.first);
        EXPECT_EQ(g.height, t.height) << t.lines << " lines";
        EXPECT_EQ(g.y, t.y) << t.lines << " lines, first " << t.first;
    }

    // The last possible first line is the line count less 12, but at least 1: 8 for 20 lines and
    // 28 for 40. Page keys move by 13, so PgDn goes from 1 to 14 in 40 lines, and from 27 it stops
    // at 28.
    struct Key {
        const char* key;
        int first, lines, result;
    } keys[] = {
        {"\xffP", 7, 20, 8},  {"\xffP", 8, 20, 8},   {"\xffQ", 1, 20, 8},  {"\xffO", 1, 20, 8},
        {"\xffQ", 1, 5, 1},   {"\xffO", 3, 5, 1},    {"\xffH", 1, 20, 1},  {"\xffH", 5, 20, 4},
        {"\xffI", 5, 20, 1},  {"\xffI", 20, 40, 7},  {"\xffG", 8, 20, 1},  {"\xffQ", 1, 40, 14},
        {"\xffQ", 27, 40, 28}, {"\xffO", 1, 0, 1},   {"\xffQ", 1, 0, 1},   {"x", 5, 20, 5},
    };
    for (const Key& k : keys)
        EXPECT_EQ(ScrolledFirstLine(k.key, k.first, k.lines), k.result)
            << "key " << k.key[1] << " from " << k.first << " of " << k.lines;

    struct Drag {
        int lines, mouseY, result;
    } drags[] = {{20, 255, 8}, {20, 48, 1}, {20, 0, 1}, {20, 150, 4}, {0, 100, 1}, {5, 200, 1}};
    for (const Drag& d : drags)
        EXPECT_EQ(FirstLineAtThumb(d.lines, d.mouseY, HelpThumb(d.lines, 1).height), d.result) << d.mouseY;
}

TEST_F(HelpViewerTest, KeysWheelAndScrollBarMoveTheFirstLine) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 20; i++) lines.push_back("line " + std::to_string(100 + i));
    WriteHelp(BuildHelpFile({{"home", "Long", lines}}));
    auto firstShown = [&] { return ScreenText(24, 48, 8, kText, kBack); };
    // Each redraw reads the mouse once more while it waits for the buttons' release: every count
    // is given twice so that the loop reads each one.
    auto wheelTo = [](std::initializer_list<int> counts) {
        for (int w : counts)
            for (int i = 0; i < 2; i++) HeadlessMouse(300, 100, 0, w);
    };
    struct Case {
        std::function<void()> input;
        const char* shown;
    } cases[] = {
        {[] { HeadlessKeys("\xffQ"); }, "line 108"},
        {[] { HeadlessKeys("\xffO\xffH"); }, "line 107"},
        {[] { HeadlessKeys("\xffP\xffP\xffP"); }, "line 104"},
        {[] { HeadlessMouse(300, 100, 0, -2); }, "line 102"},  // a change of two is one step
        {[] { HeadlessMouse(300, 100, 0, -1); }, "line 102"},  // -1 is a count like any other
        {[&] { wheelTo({-1, -2, -3, -2}); }, "line 103"},
        {[] { HeadlessKeys("\xffQ"); Idle(1); HeadlessMouse(300, 100, 0, 1); }, "line 107"},
        {[] { HeadlessMouse(628, 250, 1); HeadlessMouse(628, 250, 0); }, "line 108"},
    };
    for (const Case& c : cases) {
        // Gives the wheel a starting count of 0, against which the counts in the cases are steps
        // down when lower and up when higher.
        PointerAtRest();
        c.input();
        HeadlessKeys("\x1b");
        std::string topic = "home";
        ASSERT_TRUE(RunViewer(topic));
        EXPECT_EQ(firstShown(), c.shown);
    }

    // Entered with the pointer outside, the first count read inside is where the wheel starts.
    HeadlessMouseOutside();
    HeadlessMouseOutside();
    wheelTo({-1, -2, -3});
    HeadlessMouseOutside();
    wheelTo({-2});
    HeadlessKeys("\x1b");
    std::string topic = "home";
    ASSERT_TRUE(RunViewer(topic));
    EXPECT_EQ(firstShown(), "line 102") << "two turns down, then one up after a visit outside";
}

TEST_F(HelpViewerTest, HistoryKeepsTheLastTenSections) {
    std::vector<FixtureSection> sections;
    // Each section's first line is a link to the next one. The last has plain text, since a link
    // to section 14 would lead nowhere.
    for (int k = 1; k <= 13; k++)
        sections.push_back({"s" + std::to_string(k), "Title " + std::to_string(k),
                            {k < 13 ? Link(k + 1, "next") : std::string("last")}});
    WriteHelp(BuildHelpFile(sections));
    PointerAtRest();
    // The point (30, 52) lies in the link at the start of the first text row, so twelve clicks
    // lead from s1 to s13.
    for (int i = 0; i < 12; i++) Click(30, 52);
    // Eleven Backspaces are one more than the history holds. The last one must do nothing and
    // leave the Esc to close the viewer.
    HeadlessKeys(std::string(11, '\x08') + "\x1b");
    std::string topic = "s1";
    ASSERT_TRUE(RunViewer(topic));
    EXPECT_EQ(topic, "s3") << "ten steps back from s13, then the history is empty";
    EXPECT_EQ(Header("Title 3"), "  HELP : Title 3  ");
}

TEST_F(HelpViewerTest, HomeIconKeepsTheHistoryAndBackShowsPressed) {
    WriteHelp(BuildHelpFile({{"s1", "One", {Link(2, "two")}}, {"s2", "Two", {"x"}}, {"home", "Home", {"h"}}}));
    auto backIconPressed = [] { return ReadPixel(41, 27) == 0xFFC8C8C8u; };  // without an icon sheet
    PointerAtRest();
    Click(30, 52);  // to s2
    Click(20, 30);  // home
    // Going home by the icon adds no step, so the history holds s1 alone: the first Backspace
    // returns there and the second finds nothing. The Esc comes at once, which leaves the back
    // icon on screen in its pressed state.
    HeadlessKeys("\x08\x08\x1b");
    std::string topic = "s1";
    ASSERT_TRUE(RunViewer(topic));
    EXPECT_EQ(topic, "s1") << "back from home goes to s1, where the link was followed";
    EXPECT_TRUE(backIconPressed());

    // Drops the first run's script state before the same route is taken again, this time with a
    // pause between Backspace and Esc in which the icon is let go.
    HeadlessReset();
    PointerAtRest();
    Click(30, 52);
    HeadlessKeys("\x08");
    Idle(500);  // half a second of polls
    HeadlessKeys("\x1b");
    topic = "s1";
    ASSERT_TRUE(RunViewer(topic));
    EXPECT_EQ(topic, "s1");
    EXPECT_FALSE(backIconPressed());
}

TEST_F(HelpViewerTest, CorruptFilesNeverCrashOrHang) {
    // Section "a" is the second one, so its table entry lies at index 6 + 4 = 10, the place that
    // several cases overwrite. Home's first line links to it.
    auto base = [] { return BuildHelpFile({{"home", "Home", {Link(2, "a"), "two"}}, {"a", "A", {"x"}}}); };
    // Here loads and lines describe a direct load of the case's topic; the viewer afterwards opens
    // home from the same file. A count of 0x03E8 = 1000 claims far more entries than exist, yet
    // "a" is still found. A high byte of 0xFF makes the count negative as a signed 16-bit number,
    // and then nothing loads.
    struct Case {
        const char* what;
        std::function<std::vector<uint8_t>()> file;
        const char* topic;
        bool loads;
        size_t lines;
    } cases[] = {
        {"entry past the end", [&] { auto b = base(); PutU32(b, 10, static_cast<uint32_t>(b.size() + 10)); return b; },
         "a", false, 0},
        {"entry on the last byte", [&] { auto b = base(); b.push_back(9); PutU32(b, 10, static_cast<uint32_t>(b.size())); return b; },
         "2", false, 0},
        {"entry 0", [&] { auto b = base(); PutU32(b, 10, 0); return b; }, "2", false, 0},
        {"count beyond the table", [&] { auto b = base(); b[4] = 0xE8; b[5] = 0x03; return b; }, "a", true, 1},
        {"negative count", [&] { auto b = base(); b[5] = 0xFF; return b; }, "home", false, 0},
        {"table cut short", [] { return std::vector<uint8_t>{'K', 'H', 'L', 'P', 5, 0, 7, 0}; }, "home", false, 0},
        {"empty file", [] { return std::vector<uint8_t>{}; }, "home", false, 0},
        {"no end mark", [] {
             // The two bytes added below announce a line of 0x50 = 80 bytes and supply one, so
             // this half line is dropped and the three whole ones remain.
             auto b = BuildHelpFile({{"home", "Home", {"one", "two", "three"}}}, false);
             b.push_back(0x50);
             b.push_back('x');
             return b;
         }, "home", true, 3},
        {"too many lines", [] {
             // A section keeps at most 200 lines; the other 50 are ignored instead of overrunning
             // it.
             return BuildHelpFile({{"home", "Home", std::vector<std::string>(250, "line")}}, false);
         }, "home", true, 200},
        {"no lines", [] { return BuildHelpFile({{"home", "Home", {}}}); }, "home", true, 0},
        {"title cut", [] { auto b = BuildHelpFile({{"home", "Home", {}}}); b[b.size() - 5] = 40; return b; },
         "home", false, 0},
        {"bad links", [] { return BuildHelpFile({{"home", "Home", {Link(0, "a") + Link(9, "b") + Link(-3, "c")}}}); },
         "home", true, 1},
        {"cut markup", [] { return BuildHelpFile({{"home", "Home", {Mark(27) + "\x02", "\x1f", Colour(1, 0) + "x"}}}, false); },
         "home", true, 3},
    };
    for (const Case& c : cases) {
        WriteHelp(c.file());
        HelpSection s;
        EXPECT_EQ(LoadHelpSection(HelpPath(), c.topic, s), c.loads) << c.what;
        EXPECT_EQ(s.lines.size(), c.lines) << c.what;

        // Scroll, click the first line's link, go back, leave: home stays shown.
        HeadlessReset();
        // Where home does not load, the viewer returns without touching this input. The reset
        // before it keeps such leftovers out of the next case.
        PointerAtRest();
        HeadlessKeys("\xffQ\xffO\xffP");
        Click(26, 52);
        Click(628, 200);
        HeadlessKeys("\x08\x1b");
        std::string topic = "home";
        EXPECT_TRUE(RunViewer(topic)) << c.what;
        if (std::string(c.what) == "entry past the end") {
            EXPECT_EQ(topic, "home") << "a link to a bad entry does nothing";
        }
    }
}

TEST_F(HelpViewerTest, ShippedHelpFileIsWellFormed) {  // the fixture copies the shipped file
    HelpSection home;
    ASSERT_TRUE(LoadHelpSection(HelpPath(), "home", home));
    ASSERT_GT(home.sectionCount, 1);
    // Loading by number visits the whole table, including any section that no link leads to.
    for (int k = 1; k <= home.sectionCount; k++) {
        HelpSection s;
        ASSERT_TRUE(LoadHelpSection(HelpPath(), std::to_string(k), s)) << k;
        ASSERT_FALSE(s.lines.empty());
        EXPECT_NE(s.lines.back().find('\x1a'), std::string::npos) << s.name << " has its end mark";
        HelpViewerState v;
        v.section = s;
        int linkStarts = 0;
        for (const std::string& line : s.lines) {
            int x = 24, y = 48;
            // Counts link starts in the raw bytes. Writing the bound as i + 1 < size avoids size()
            // - 1, which would wrap to a huge value on an empty line.
            for (size_t i = 0; i + 1 < line.size(); i++)
                if (line[i] == '\x1f' && line[i + 1] == '\x1b') linkStarts++;
            RenderHelpLine(v, line, x, y);
        }
        // RenderHelpLine records a link only when its target exists and it starts inside the text
        // area, so equal counts show that both hold for the shipped text.
        EXPECT_EQ(v.linkCount, linkStarts) << s.name << ": every link leads to a section";
    }

    // F1 and "Basic usage help" open it at home.
    HeadlessKeys("\x1b");
    // The Esc has to be queued beforehand, because the command runs the viewer and comes back when
    // that is closed.
    ASSERT_TRUE(RunMenuCommand(41));
    EXPECT_EQ(Header(home.title), "  HELP : " + home.title + "  ");
}

}  // namespace
