// The real program killed with SIGKILL at spread-out moments of each length-changing edit of a
// 64 MiB file: started again on the file, it leaves the file exactly as it was before the edit or
// as the edit makes it, and no scratch file or edit record behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/xvfb_session.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr uint64_t kFileBytes = 64ull << 20;

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes Part(const Bytes& b, uint64_t first, uint64_t last) {  // 1-based, inclusive
    return Bytes(b.begin() + static_cast<long>(first - 1), b.begin() + static_cast<long>(last));
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Memory is the limit here, not the disk: the page cache that a kill leaves intact is what counts.
std::string ScratchRoot() {
    std::error_code ec;
    if (fs::is_directory("/dev/shm", ec)) {
        std::random_device rd;
        fs::path p = fs::path("/dev/shm") / ("kavel-kill-" + std::to_string(rd()));
        if (fs::create_directory(p, ec)) return p.string();
    }
    return NewTempDir("kavel-kill-");
}

struct TempDir {
    std::string path = ScratchRoot();
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) fs::remove_all(path, ignored);
    }
};

// One started copy of the program and the mouse and key steps a user takes in it.
class Session {
public:
    Session(XvfbSession& x, const fs::path& binary, const fs::path& file, const std::string& log) : x_(x) {
        // A loaded X server now and then turns a connection away; the program then ends at once
        // with "could not open the window", having changed nothing, and is simply started again.
        for (int attempt = 0; attempt < 3 && window_.empty(); attempt++) {
            pid_ = x.Start({binary.string(), file.string()}, {}, log);
            // Asked every few milliseconds: dozens of starts make the waiting add up.
            for (auto end = Clock::now() + std::chrono::seconds(20); pid_ > 0 && window_.empty() && Clock::now() < end;) {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) == pid_) {
                    pid_ = 0;
                    break;
                }
                std::string out;
                if (x.Run({"xdotool", "search", "--name", "^Kavel File Analyser"}, &out) == 0 && !out.empty())
                    window_ = out.substr(0, out.find('\n'));
                else Pause(20);
            }
        }
        if (!window_.empty()) Pause(150);
    }
    bool started() const { return pid_ > 0 && !window_.empty(); }
    int pid() const { return pid_; }

    // The program keeps a press it has not yet seen, so a short one is enough.
    void Press(int px, int py) {
        x_.MovePointerInto(window_, px, py);
        Pause(15);
        x_.Run({"xdotool", "mousedown", "1"});
        Pause(25);
        x_.Run({"xdotool", "mouseup", "1"});
        Pause(25);
    }
    // A status panel field: a click opens its entry, the old figure goes, the new one is typed.
    // Enter is the last step, so that the caller decides when it is taken.
    void TypeIntoField(int px, int py, uint64_t value) {
        Press(px, py);
        std::vector<std::string> keys = {"xdotool", "key", "--delay", "2"};
        for (int i = 0; i < 10; i++) keys.push_back("BackSpace");
        for (char digit : std::to_string(value)) keys.push_back(std::string(1, digit));
        x_.Run(keys);
    }
    void Field(int px, int py, uint64_t value) {
        TypeIntoField(px, py, value);
        x_.Key("Return");
        Pause(20);
    }
    // Positions are shown and typed counted from 0.
    void Block(uint64_t first, uint64_t last) {
        Field(400, 398, first - 1);
        Field(540, 398, last - 1);
    }
    void Cursor(uint64_t position) { Field(400, 338, position - 1); }
    // Opens the Blocks menu with a press on its title; the release over the item runs the command.
    void OpenBlocksMenuOver(int item) {
        x_.MovePointerInto(window_, 110, 8);
        Pause(40);
        x_.Run({"xdotool", "mousedown", "1"});
        Pause(60);
        x_.MovePointerInto(window_, 120, 20 * item + 14);
        Pause(40);
    }
    void Release() { x_.Run({"xdotool", "mouseup", "1"}); }
    void Key(const std::string& name) { x_.Key(name); }
    bool Leave() {
        x_.Key("Escape");
        return x_.WaitForExit(pid_, 20) == 0;
    }
    void Kill() {
        kill(pid_, SIGKILL);
        x_.WaitForExit(pid_, 10);
    }

private:
    XvfbSession& x_;
    int pid_ = 0;
    std::string window_;
};

constexpr int kWritingIcon = 617, kGrowthIcon = 577, kBackupIcon = 557, kIconY = 288;
constexpr int kSizeX = 540, kFigureY = 338;
enum BlocksItem { kCut = 2, kInsert = 4, kReplace = 5, kRemove = 6 };

struct Scenario {
    const char* name;
    Bytes before, after;                 // the file as the edit finds it and as it leaves it
    std::function<void(Session&)> prepare;   // from the original file to `before`, all but the last step
    std::function<void(Session&)> trigger;   // the step that starts the edit
};

// Records and scratch files ("j" and "x"), and copy buffers ("b") of runs that were killed.
std::vector<std::string> TempFiles(const fs::path& programDir, const std::string& kinds) {
    std::vector<std::string> names;
    for (auto& e : fs::directory_iterator(programDir)) {
        std::string n = e.path().filename().string();
        if (kinds.find(n[0]) != std::string::npos && e.path().extension() == ".tmp") names.push_back(n);
    }
    return names;
}

// With "k": a record still being made, or the spare record of a run that was killed.
std::vector<std::string> LeftBehind(const fs::path& programDir) { return TempFiles(programDir, "jkx"); }

bool AnyRecord(const fs::path& programDir) { return !TempFiles(programDir, "j").empty(); }

// How far the edit's record has got: created (its bytes being written), or sealed (the file
// being changed), as the state in its header says.
enum class RecordStage { None, Created, Sealed };

RecordStage RecordAt(const fs::path& programDir) {
    RecordStage stage = RecordStage::None;
    for (const std::string& n : TempFiles(programDir, "j")) {
        unsigned char head[14] = {};
        std::ifstream(programDir / n, std::ios::binary).read(reinterpret_cast<char*>(head), sizeof head);
        const bool sealed = std::memcmp(head, "KAVELREC", 8) == 0 && head[12] == 2 && head[13] == 0;
        stage = std::max(stage, sealed ? RecordStage::Sealed : RecordStage::Created);
    }
    return stage;
}

// Starts a Remove of bytes 1,000,001-9,000,000 of the 64 MiB file and waits until its record is
// sealed, so that the file is about to change.
void RemoveUntilSealed(Session& r, const fs::path& programDir) {
    r.Press(kWritingIcon, kIconY);
    r.Block(1000001, 9000000);
    r.OpenBlocksMenuOver(kRemove);
    r.Release();
    for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && RecordAt(programDir) < RecordStage::Sealed;)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

// The kill moments: while the record is written, as the file starts to change, part way
// through the change, and near the end of the whole edit.
struct KillPoint {
    const char* what;
    RecordStage state;   // wait until the record has got this far...
    double afterShare;   // ...then this share of the edit's time more
};
constexpr KillPoint kKillPoints[] = {
    {"while the record is written", RecordStage::Created, 0.0},
    {"as the file starts to change", RecordStage::Sealed, 0.0},
    {"while the file changes", RecordStage::Sealed, 0.1},
    {"near the end", RecordStage::None, 0.9},
};

// The kill moments, and with KAVEL_KILL_ROUNDS=n as many more rounds of them at random shares of the edit's time.
std::vector<KillPoint> KillPoints(uint32_t seed) {
    std::vector<KillPoint> points(std::begin(kKillPoints), std::end(kKillPoints));
    const char* rounds = std::getenv("KAVEL_KILL_ROUNDS");
    std::mt19937 gen(seed);
    for (int round = 1; rounds && round < std::atoi(rounds); round++)
        for (const KillPoint& p : kKillPoints)
            points.push_back({"at a random moment", p.state, std::uniform_real_distribution<double>(0, 1)(gen)});
    return points;
}

// Waits until the copy buffer or the backup holds `bytes` bytes, so that the next step starts on a whole one.
void WaitForFileOf(const fs::path& programDir, char first, uint64_t bytes) {
    for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end; Pause(5)) {
        for (auto& e : fs::directory_iterator(programDir)) {
            std::error_code ec;
            if (e.path().filename().string()[0] == first && fs::file_size(e.path(), ec) == bytes) return;
        }
    }
}

}  // namespace

TEST(InterruptedEdits, AKillAtAnyMomentLeavesTheBeforeOrTheAfterState) {
    TempDir temp;
    ASSERT_FALSE(temp.path.empty());
    const fs::path programDir = fs::path(temp.path) / "program";
    fs::copy(fs::path(KAVEL_BINARY).parent_path(), programDir, fs::copy_options::recursive);
    for (const std::string& n : LeftBehind(programDir)) fs::remove(programDir / n);
    fs::remove(programDir / "kavel.cfg");
    const fs::path binary = programDir / fs::path(KAVEL_BINARY).filename();
    const fs::path file = fs::path(temp.path) / "data.bin";
    const std::string log = (fs::path(temp.path) / "kavel.log").string();

    Bytes original(kFileBytes);
    std::mt19937_64 gen(2027);
    for (size_t i = 0; i < original.size(); i += 8) {
        uint64_t v = gen();
        std::memcpy(original.data() + i, &v, 8);
    }
    const uint64_t n = kFileBytes;
    const Bytes& f = original;
    auto writing = [](Session& r) { r.Press(kWritingIcon, kIconY); };
    auto copyBlock = [&programDir](Session& r, uint64_t first, uint64_t last) {
        r.Block(first, last);
        r.Key("ctrl+o");
        WaitForFileOf(programDir, 'b', last - first + 1);
    };
    auto menu = [](int item) { return [item](Session& r) { r.OpenBlocksMenuOver(item); }; };

    std::vector<Scenario> scenarios;
    scenarios.push_back({"Remove", f, Join({Part(f, 1, 1000000), Part(f, 9000001, n)}),
                         [&](Session& r) {
                             writing(r);
                             r.Block(1000001, 9000000);
                             menu(kRemove)(r);
                         },
                         [](Session& r) { r.Release(); }});
    scenarios.push_back({"Cut", f, Join({Part(f, 1, 20000000), Part(f, 24000001, n)}),
                         [&](Session& r) {
                             writing(r);
                             r.Block(20000001, 24000000);
                             menu(kCut)(r);
                         },
                         [](Session& r) { r.Release(); }});
    scenarios.push_back({"Insert", f, Join({Part(f, 1, 30000000), Part(f, 5000001, 13000000), Part(f, 30000001, n)}),
                         [&](Session& r) {
                             writing(r);
                             copyBlock(r, 5000001, 13000000);
                             r.Cursor(30000001);
                             menu(kInsert)(r);
                         },
                         [](Session& r) { r.Release(); }});
    scenarios.push_back({"Replace", f, Join({Part(f, 1, 40000000), Part(f, 1, 3000000), Part(f, 50000001, n)}),
                         [&](Session& r) {
                             writing(r);
                             copyBlock(r, 1, 3000000);
                             r.Block(40000001, 50000000);
                             menu(kReplace)(r);
                         },
                         [](Session& r) { r.Release(); }});
    scenarios.push_back({"Paste", f, Join({Part(f, 1, 50000000), Part(f, 1, 16000000), Part(f, 66000001, n)}),
                         [&](Session& r) {
                             writing(r);
                             copyBlock(r, 1, 16000000);
                             r.Cursor(50000001);
                         },
                         [](Session& r) { r.Key("ctrl+p"); }});
    scenarios.push_back({"Size cut", f, Part(f, 1, 30000000),
                         [&](Session& r) {
                             writing(r);
                             r.TypeIntoField(kSizeX, kFigureY, 30000000);
                         },
                         [](Session& r) { r.Key("Return"); }});
    Bytes grown = f;
    grown.resize(n + 20000000, 0);
    scenarios.push_back({"Growth", f, grown,
                         [&](Session& r) {
                             writing(r);
                             r.Press(kGrowthIcon, kIconY);
                             r.TypeIntoField(kSizeX, kFigureY, n + 20000000);
                         },
                         [](Session& r) { r.Key("Return"); }});
    scenarios.push_back({"Backup restore", Part(f, 1, 10000000), f,
                         [&](Session& r) {
                             writing(r);
                             r.Press(kBackupIcon, kIconY);
                             WaitForFileOf(programDir, 'x', n);
                             r.Field(kSizeX, kFigureY, 10000000);
                             r.Press(kBackupIcon, kIconY);  // the dialog: the Restore button starts the edit
                         },
                         [&](Session& r) { r.Press(200, 170); }});

    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    int runs = 0, finished = 0, dropped = 0, before = 0, after = 0, leftovers = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        // A run to the end first: it checks the edit and times it, so that the kills spread over it.
        WriteFile(file, original);
        for (const std::string& name : TempFiles(programDir, "jxb")) fs::remove(programDir / name);
        double seconds = 0;
        {
            Session r(x, binary, file, log);
            ASSERT_TRUE(r.started());
            s.prepare(r);
            auto start = Clock::now();
            s.trigger(r);
            bool seen = false;
            for (auto end = start + std::chrono::seconds(60); Clock::now() < end; Pause(1)) {
                bool record = AnyRecord(programDir);
                seen = seen || record;
                if (!record && fs::file_size(file) == s.after.size() && (seen || Clock::now() - start > std::chrono::milliseconds(300)))
                    break;
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            ASSERT_TRUE(r.Leave());
            runs++;
            ASSERT_TRUE(ReadFile(file) == s.after) << "the edit itself went wrong: " << fs::file_size(file) << " bytes";
            EXPECT_TRUE(LeftBehind(programDir).empty());
        }
        for (const KillPoint& point : KillPoints(runs)) {
            SCOPED_TRACE(testing::Message() << "killed " << point.what << ", the edit taking " << seconds << " s");
            WriteFile(file, original);
            for (const std::string& name : TempFiles(programDir, "jxb")) fs::remove(programDir / name);
            {
                Session r(x, binary, file, log);
                ASSERT_TRUE(r.started());
                s.prepare(r);
                s.trigger(r);
                const auto start = Clock::now();
                // An edit without a record (a bare cut of the end) is killed when the wait runs out.
                const auto latest = start + std::chrono::duration<double>(seconds);
                while (point.state != RecordStage::None && RecordAt(programDir) < point.state && Clock::now() < latest)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::this_thread::sleep_for(std::chrono::duration<double>(point.afterShare * seconds));
                r.Kill();
            }
            // Started again without a display: the recovery runs before the window would open,
            // and the start then ends at the missing display.
            std::string said;
            EXPECT_EQ(x.Run({"env", "-u", "DISPLAY", binary.string(), file.string()}, &said, 60), 1);
            EXPECT_NE(said.find("could not open the window"), std::string::npos) << said;
            if (said.find("Finished an interrupted edit") != std::string::npos) finished++;
            if (said.find("Removed j") != std::string::npos || said.find("had not changed the file") != std::string::npos)
                dropped++;
            runs++;
            const Bytes now = ReadFile(file);
            EXPECT_TRUE(now == s.before || now == s.after) << "a file of " << now.size() << " bytes";
            before += now == s.before;
            after += now == s.after;
            std::vector<std::string> left = LeftBehind(programDir);
            // A backup made before the restore began is the killed run's pending backup, not a scratch file.
            if (now == s.before && left.size() == 1 && left[0][0] == 'x' && std::string(s.name) == "Backup restore")
                left.clear();
            leftovers += !left.empty();
            EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left[0]);
        }
    }
    EXPECT_GE(runs, 30);
    // Spread over the edits, some kills must have come while one ran: else nothing was shown here.
    EXPECT_GT(finished, 0);
    std::printf("%d runs (%d killed): %d before, %d after, %d neither, %d with files left; %d edits finished at the "
                "next start, %d unwritten records removed\n",
                runs, runs - static_cast<int>(scenarios.size()), before, after,
                runs - static_cast<int>(scenarios.size()) - before - after, leftovers, finished, dropped);
}

namespace {

// The program directory and the file of one kill test, with the binary copied in.
struct KillBench {
    TempDir temp;
    fs::path programDir, binary, file;
    std::string log;
    bool Prepare() {
        if (temp.path.empty()) return false;
        programDir = fs::path(temp.path) / "program";
        fs::copy(fs::path(KAVEL_BINARY).parent_path(), programDir, fs::copy_options::recursive);
        Clean();
        fs::remove(programDir / "kavel.cfg");
        binary = programDir / fs::path(KAVEL_BINARY).filename();
        file = fs::path(temp.path) / "data.bin";
        log = (fs::path(temp.path) / "kavel.log").string();
        return true;
    }
    void Clean() {
        for (const std::string& name : TempFiles(programDir, "jxbpk")) fs::remove(programDir / name);
    }
    // Started again without a display: what is left is looked at before the window would open.
    std::string StartWithoutDisplay(XvfbSession& x) {
        std::string said;
        EXPECT_EQ(x.Run({"env", "-u", "DISPLAY", binary.string(), file.string()}, &said, 60), 1);
        EXPECT_NE(said.find("could not open the window"), std::string::npos) << said;
        return said;
    }
};

Bytes RandomBytes(uint64_t n, uint64_t seed) {
    Bytes b(n);
    std::mt19937_64 gen(seed);
    for (size_t i = 0; i < b.size(); i += 8) {
        uint64_t v = gen();
        std::memcpy(b.data() + i, &v, 8);
    }
    return b;
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

bool AnyOf(const fs::path& programDir, char kind) { return !TempFiles(programDir, std::string(1, kind)).empty(); }

}  // namespace

// Search and replace with "Adjust the field size": a Change that lengthens and one that shortens
// the file at a match 20 MB into it, killed at spread-out moments.
TEST(InterruptedEdits, AKillDuringAChangeOfLengthLeavesTheBeforeOrTheAfterState) {
    KillBench bench;
    ASSERT_TRUE(bench.Prepare());
    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string find = "KVLFINDTHISMATCH";
    constexpr uint64_t kAt = 20000001;
    Bytes original = RandomBytes(kFileBytes, 2028);
    std::copy(find.begin(), find.end(), original.begin() + static_cast<long>(kAt - 1));
    const Bytes& f = original;
    struct Change {
        const char* name;
        std::string replacement;
    } changes[] = {{"longer", "KVL-REPLACED-BY-A-LONGER-TEXT"}, {"shorter", "KV"}};

    int runs = 0, finished = 0, before = 0, after = 0, leftovers = 0;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        const Bytes expected = Join({Part(f, 1, kAt - 1), Text(c.replacement), Part(f, kAt + find.size(), kFileBytes)});
        // The search page: the texts typed, its Change, "Adjust the field size"; then the run's
        // first pass finds the match and its " Change " button is the step that starts the edit.
        auto prepare = [&](Session& r) {
            r.Press(kWritingIcon, kIconY);
            r.Key("F7");
            Pause(100);
            x.Run({"xdotool", "type", "--delay", "3", find});
            r.Key("Tab");
            x.Run({"xdotool", "type", "--delay", "3", c.replacement});
            Pause(50);
            r.Press(560, 98);
            Pause(100);
            r.Press(300, 192);
            Pause(300);
        };
        auto trigger = [](Session& r) { r.Press(350, 240); };

        bench.Clean();
        WriteFile(bench.file, original);
        double seconds = 0;
        {
            Session r(x, bench.binary, bench.file, bench.log);
            ASSERT_TRUE(r.started());
            prepare(r);
            auto start = Clock::now();
            trigger(r);
            bool seen = false;
            for (auto end = start + std::chrono::seconds(60); Clock::now() < end; Pause(1)) {
                bool record = AnyRecord(bench.programDir);
                seen = seen || record;
                if (!record && fs::file_size(bench.file) == expected.size() && seen) break;
            }
            seconds = std::chrono::duration<double>(Clock::now() - start).count();
            r.Key("Escape");  // the run; then the view
            Pause(100);
            ASSERT_TRUE(r.Leave());
            runs++;
            ASSERT_TRUE(ReadFile(bench.file) == expected) << "the Change itself went wrong: " << fs::file_size(bench.file);
            EXPECT_TRUE(TempFiles(bench.programDir, "jxpk").empty());
        }
        for (const KillPoint& point : KillPoints(runs)) {
            SCOPED_TRACE(testing::Message() << "killed " << point.what << ", the Change taking " << seconds << " s");
            bench.Clean();
            WriteFile(bench.file, original);
            {
                Session r(x, bench.binary, bench.file, bench.log);
                ASSERT_TRUE(r.started());
                prepare(r);
                trigger(r);
                const auto latest = Clock::now() + std::chrono::duration<double>(seconds);
                while (point.state != RecordStage::None && RecordAt(bench.programDir) < point.state && Clock::now() < latest)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                std::this_thread::sleep_for(std::chrono::duration<double>(point.afterShare * seconds));
                r.Kill();
            }
            const std::string said = bench.StartWithoutDisplay(x);
            if (said.find("Finished an interrupted edit") != std::string::npos) finished++;
            runs++;
            const Bytes now = ReadFile(bench.file);
            EXPECT_TRUE(now == original || now == expected) << "a file of " << now.size() << " bytes";
            before += now == original;
            after += now == expected;
            std::vector<std::string> left = TempFiles(bench.programDir, "jxpk");
            leftovers += !left.empty();
            EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left[0]);
        }
    }
    EXPECT_GT(finished, 0) << "no kill came while a Change ran";
    std::printf("Change: %d runs, %d before, %d after, %d neither, %d with files left, %d finished at the next start\n",
                runs, before, after, runs - 2 - before - after, leftovers, finished);
}

// Making a backup of a 64 MiB file, killed while the copy is written, as it ends and just after:
// the next start removes a partial copy with a note, or takes the complete backup up as the
// pending one, which then restores; nothing else is left and the file never changes.
TEST(InterruptedEdits, AKillDuringABackupLeavesNoPartialCopyAndKeepsAWholeOne) {
    KillBench bench;
    ASSERT_TRUE(bench.Prepare());
    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const Bytes original = RandomBytes(kFileBytes, 2029);
    // The icon acts on the press: the pointer waits over it, and the press alone starts the copy.
    auto prepare = [&x](Session& r) {
        r.Press(kWritingIcon, kIconY);
        x.MovePointerInto(x.FindWindow("^Kavel File Analyser"), kBackupIcon, kIconY);
        Pause(30);
    };
    auto trigger = [&x](Session&) { x.Run({"xdotool", "mousedown", "1"}); };

    bench.Clean();
    WriteFile(bench.file, original);
    double seconds = 0;
    {
        Session r(x, bench.binary, bench.file, bench.log);
        ASSERT_TRUE(r.started());
        prepare(r);
        auto start = Clock::now();
        trigger(r);
        for (auto end = start + std::chrono::seconds(60); Clock::now() < end && !AnyOf(bench.programDir, 'x'); Pause(1)) {
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        ASSERT_TRUE(AnyOf(bench.programDir, 'x'));
        EXPECT_FALSE(AnyOf(bench.programDir, 'p'));
        r.Release();
        r.Kill();  // with a pending backup, ESC would ask
    }
    struct Moment {
        const char* what;
        char waitFor;  // a file of this kind must exist first...
        double afterShare;  // ...then this share of the make's time more
    } moments[] = {
        {"as the copy starts", 'p', 0.0}, {"while the copy is written", 'p', 0.3}, {"half way", 'p', 0.5},
        {"near the end", 'p', 0.9},       {"as the side record appears", 'y', 0.0}, {"just after", 'x', 0.0},
    };
    int runs = 1, removed = 0, takenUp = 0, restored = 0, leftovers = 0, silent = 0, incomplete = 0;
    for (int round = 0; round < 2; round++) {
        for (const Moment& m : moments) {
            SCOPED_TRACE(testing::Message() << "killed " << m.what << ", the backup taking " << seconds << " s");
            bench.Clean();
            WriteFile(bench.file, original);
            {
                Session r(x, bench.binary, bench.file, bench.log);
                ASSERT_TRUE(r.started());
                prepare(r);
                trigger(r);
                for (auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && !AnyOf(bench.programDir, m.waitFor);)
                    std::this_thread::sleep_for(std::chrono::microseconds(100));
                std::this_thread::sleep_for(std::chrono::duration<double>(m.afterShare * seconds));
                r.Kill();
                r.Release();
            }
            const std::string said = bench.StartWithoutDisplay(x);
            runs++;
            EXPECT_TRUE(ReadFile(bench.file) == original);
            const std::vector<std::string> partial = TempFiles(bench.programDir, "p");
            leftovers += !partial.empty();
            EXPECT_TRUE(partial.empty()) << partial[0] << " was left";
            const std::vector<std::string> backups = TempFiles(bench.programDir, "x"), sides = TempFiles(bench.programDir, "y");
            EXPECT_TRUE(TempFiles(bench.programDir, "j").empty());
            if (said.find("Removed p") != std::string::npos) {
                removed++;
                EXPECT_TRUE(backups.empty() && sides.empty()) << said;
                continue;
            }
            if (backups.empty()) {
                // Killed before the copy's name was claimed: nothing was made.
                EXPECT_TRUE(sides.empty());
                EXPECT_EQ(said.find("backup"), std::string::npos) << said;
                continue;
            }
            if (said.find("is pending again") == std::string::npos) silent++;
            else takenUp++;
            ASSERT_EQ(backups.size(), 1u);
            EXPECT_EQ(sides.size(), 1u);
            incomplete += fs::file_size(bench.programDir / backups[0]) != kFileBytes;
            EXPECT_EQ(fs::file_size(bench.programDir / backups[0]), kFileBytes);
            EXPECT_NE(said.find("is pending again"), std::string::npos) << said;
            if (restored > 0) continue;
            // Once: the backup taken up is this run's, and Restore brings the file back.
            {
                Session r(x, bench.binary, bench.file, bench.log);
                ASSERT_TRUE(r.started());
                prepare(r);
                r.Field(kSizeX, kFigureY, 1000);
                r.Press(kBackupIcon, kIconY);
                Pause(100);
                r.Press(200, 170);  // Restore
                for (auto end = Clock::now() + std::chrono::seconds(30);
                     Clock::now() < end && (fs::file_size(bench.file) != kFileBytes || AnyOf(bench.programDir, 'x'));)
                    Pause(5);
                EXPECT_TRUE(r.Leave()) << "no backup is pending after the restore";
            }
            EXPECT_TRUE(ReadFile(bench.file) == original);
            EXPECT_TRUE(TempFiles(bench.programDir, "jxpk").empty());
            restored++;
        }
    }
    EXPECT_GT(removed, 0) << "no kill came while the copy was written";
    EXPECT_GT(takenUp, 0) << "no kill came after the backup was whole";
    EXPECT_EQ(restored, 1);
    std::printf("Backup make: %d runs, %d partial copies removed, %d backups taken up again, %d left unsaid (%d of them "
                "incomplete), %d partial copies left; the make taking %.3f s\n",
                runs, removed, takenUp, silent, incomplete, leftovers, seconds);
}

// A second copy started on the file while the first one's Remove runs (the first stopped with its
// record sealed): it leaves the record to the first and says so; the first then ends the edit, or,
// killed, leaves it to the next start.
TEST(InterruptedEdits, ASecondCopyLeavesARunningCopysRecordAlone) {
    KillBench bench;
    ASSERT_TRUE(bench.Prepare());
    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const Bytes original = RandomBytes(kFileBytes, 2030);
    const Bytes expected = Join({Part(original, 1, 1000000), Part(original, 9000001, kFileBytes)});
    for (bool killFirst : {false, true}) {
        SCOPED_TRACE(killFirst ? "the first copy killed after" : "the first copy goes on");
        bench.Clean();
        WriteFile(bench.file, original);
        Session r(x, bench.binary, bench.file, bench.log);
        ASSERT_TRUE(r.started());
        RemoveUntilSealed(r, bench.programDir);
        kill(r.pid(), SIGSTOP);
        ASSERT_EQ(RecordAt(bench.programDir), RecordStage::Sealed);
        const Bytes stopped = ReadFile(bench.file);
        const std::string said = bench.StartWithoutDisplay(x);
        EXPECT_NE(said.find("is in use by another running copy of the program; it is left to that copy"), std::string::npos)
            << said;
        EXPECT_TRUE(ReadFile(bench.file) == stopped) << "the second copy changed the file";
        EXPECT_EQ(RecordAt(bench.programDir), RecordStage::Sealed);
        if (killFirst) {
            r.Kill();
            bench.StartWithoutDisplay(x);
        } else {
            kill(r.pid(), SIGCONT);
            for (auto end = Clock::now() + std::chrono::seconds(30); Clock::now() < end && AnyRecord(bench.programDir);) Pause(5);
            ASSERT_TRUE(r.Leave());
        }
        const Bytes now = ReadFile(bench.file);
        EXPECT_TRUE(now == expected || (killFirst && now == original)) << "a file of " << now.size() << " bytes";
        EXPECT_TRUE(TempFiles(bench.programDir, "jkxp").empty());
    }
}

// Edits at the first and the last position of small files, where the record has no bytes before
// the range to tie it to the file: a Change at position 1 and one at the end, a Remove at 1 and
// the growth of an empty file, killed a few milliseconds apart. KAVEL_KILL_ROUNDS repeats the kills.
TEST(InterruptedEdits, AKillDuringAnEditAtAnEndOfASmallFileLeavesTheBeforeOrTheAfterState) {
    KillBench bench;
    ASSERT_TRUE(bench.Prepare());
    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const std::string find = "KVLFINDTHISMATCH";
    constexpr uint64_t kSmall = 16385;
    Bytes atStart = RandomBytes(kSmall + 7, 2031), atEnd = RandomBytes(kSmall + 7, 2032);
    atStart.resize(kSmall);
    atEnd.resize(kSmall);
    std::copy(find.begin(), find.end(), atStart.begin());
    std::copy(find.begin(), find.end(), atEnd.end() - static_cast<long>(find.size()));
    const std::string longer = "KVL-REPLACED-BY-A-LONGER-TEXT", shorter = "KV";
    // The search page with "Adjust the field size"; a match before the cursor is found with "  <  ".
    auto change = [&x, &find](const std::string& replacement, uint64_t cursor, bool backward) {
        return [&x, &find, replacement, cursor, backward](Session& r) {
            r.Press(kWritingIcon, kIconY);
            r.Cursor(cursor);
            r.Key("F7");
            Pause(100);
            x.Run({"xdotool", "type", "--delay", "3", find});
            r.Key("Tab");
            x.Run({"xdotool", "type", "--delay", "3", replacement});
            Pause(50);
            r.Press(560, 98);
            Pause(100);
            r.Press(300, 192);
            Pause(300);
            if (backward) {
                r.Press(440, 240);
                Pause(200);
            }
        };
    };
    auto changeButton = [](Session& r) { r.Press(350, 240); };
    Bytes grown(100000, 0);
    std::vector<Scenario> scenarios = {
        {"a longer Change at position 1", atStart,
         Join({Text(longer), Part(atStart, find.size() + 1, kSmall)}), change(longer, 100, true), changeButton},
        {"a shorter Change at the end", atEnd, Join({Part(atEnd, 1, kSmall - find.size()), Text(shorter)}),
         change(shorter, 1, false), changeButton},
        {"a Remove at position 1", atStart, Part(atStart, 17, kSmall),
         [](Session& r) {
             r.Press(kWritingIcon, kIconY);
             r.Block(1, 16);
             r.OpenBlocksMenuOver(kRemove);
         },
         [](Session& r) { r.Release(); }},
        {"the growth of an empty file", {}, grown,
         [](Session& r) {
             r.Press(kWritingIcon, kIconY);
             r.Press(kGrowthIcon, kIconY);
             r.TypeIntoField(kSizeX, kFigureY, 100000);
         },
         [](Session& r) { r.Key("Return"); }},
    };
    // The moment a record of the stage shows, then a few microseconds more; an edit without one is
    // killed when the file's length first changes.
    struct Moment {
        RecordStage stage;
        int micros;
    };
    const Moment moments[] = {{RecordStage::Created, 0}, {RecordStage::Sealed, 0}, {RecordStage::Sealed, 100},
                              {RecordStage::Sealed, 400}, {RecordStage::Sealed, 1500}};
    const char* rounds = std::getenv("KAVEL_KILL_ROUNDS");
    const int roundCount = rounds ? std::max(1, std::atoi(rounds)) : 1;
    std::mt19937 gen(7);
    int runs = 0, before = 0, after = 0, other = 0, leftovers = 0, finished = 0;
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        bench.Clean();
        WriteFile(bench.file, s.before);
        {
            Session r(x, bench.binary, bench.file, bench.log);
            ASSERT_TRUE(r.started());
            s.prepare(r);
            s.trigger(r);
            for (auto end = Clock::now() + std::chrono::seconds(10); Clock::now() < end && ReadFile(bench.file) != s.after;)
                Pause(5);
            r.Key("Escape");  // the search run, where there is one
            Pause(100);
            r.Kill();
        }
        ASSERT_TRUE(ReadFile(bench.file) == s.after) << "the edit itself went wrong: " << fs::file_size(bench.file);
        const bool recorded = !s.before.empty();
        for (int round = 0; round < roundCount; round++) {
            for (const Moment& m : moments) {
                const int micros = m.micros + (round > 0 ? std::uniform_int_distribution<int>(0, 300)(gen) : 0);
                SCOPED_TRACE(testing::Message() << "killed " << micros << " us after stage " << int(m.stage));
                bench.Clean();
                WriteFile(bench.file, s.before);
                {
                    Session r(x, bench.binary, bench.file, bench.log);
                    ASSERT_TRUE(r.started());
                    s.prepare(r);
                    // The trigger runs beside the watch, which kills the moment it sees the edit get there.
                    std::thread trigger([&] { s.trigger(r); });
                    for (auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end;) {
                        std::error_code ec;
                        if (recorded ? RecordAt(bench.programDir) >= m.stage : fs::file_size(bench.file, ec) != 0) break;
                    }
                    std::this_thread::sleep_for(std::chrono::microseconds(micros));
                    r.Kill();
                    trigger.join();
                }
                const std::string said = bench.StartWithoutDisplay(x);
                finished += said.find("Finished an interrupted edit") != std::string::npos;
                runs++;
                const Bytes now = ReadFile(bench.file);
                before += now == s.before;
                after += now == s.after;
                other += now != s.before && now != s.after;
                EXPECT_TRUE(now == s.before || now == s.after) << "a file of " << now.size() << " bytes; " << said;
                const std::vector<std::string> left = TempFiles(bench.programDir, "jkxpe");
                leftovers += !left.empty();
                EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left[0]);
            }
        }
    }
    std::printf("Ends of small files: %d runs, %d before, %d after, %d neither, %d with files left, %d finished at the "
                "next start\n", runs, before, after, other, leftovers, finished);
}

// The start that finishes a torn Remove of a 64 MiB file, itself killed at spread-out moments: the
// start after it still ends the edit exactly, with nothing left behind.
TEST(InterruptedEdits, AKillOfTheStartThatFinishesAnEditLeavesItToTheNextStart) {
    KillBench bench;
    ASSERT_TRUE(bench.Prepare());
    XvfbSession x;
    ASSERT_TRUE(x.running()) << "Xvfb did not start";
    const Bytes original = RandomBytes(kFileBytes, 2033);
    const Bytes expected = Join({Part(original, 1, 1000000), Part(original, 9000001, kFileBytes)});
    // A torn state first: the Remove killed part way, after its record was sealed.
    Bytes torn;
    std::vector<std::pair<std::string, Bytes>> records;
    for (int delay = 2; delay < 200 && records.empty(); delay *= 2) {
        bench.Clean();
        WriteFile(bench.file, original);
        {
            Session r(x, bench.binary, bench.file, bench.log);
            ASSERT_TRUE(r.started());
            RemoveUntilSealed(r, bench.programDir);
            Pause(delay);
            r.Kill();
        }
        torn = ReadFile(bench.file);
        if (torn == original || torn == expected) continue;
        for (const std::string& n : TempFiles(bench.programDir, "j")) records.push_back({n, ReadFile(bench.programDir / n)});
    }
    ASSERT_EQ(records.size(), 1u) << "no kill left the file torn";
    // How long a whole finishing start takes, so that the kills spread over it.
    WriteFile(bench.file, torn);
    WriteFile(bench.programDir / records[0].first, records[0].second);
    const auto start = Clock::now();
    bench.StartWithoutDisplay(x);
    const double whole = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    ASSERT_TRUE(ReadFile(bench.file) == expected);
    int runs = 0, unfinished = 0, after = 0, other = 0, leftovers = 0;
    for (double share : {0.1, 0.3, 0.45, 0.6, 0.7, 0.8, 0.9, 0.95}) {
        const double ms = share * whole;
        SCOPED_TRACE(testing::Message() << "the finishing start killed after " << ms << " of " << whole << " ms");
        bench.Clean();
        WriteFile(bench.file, torn);
        WriteFile(bench.programDir / records[0].first, records[0].second);
        const int pid = x.Start({"env", "-u", "DISPLAY", bench.binary.string(), bench.file.string()}, {}, bench.log);
        ASSERT_GT(pid, 0);
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
        kill(pid, SIGKILL);
        x.WaitForExit(pid, 10);
        const Bytes between = ReadFile(bench.file);
        unfinished += between != expected;
        const std::string said = bench.StartWithoutDisplay(x);
        runs++;
        const Bytes now = ReadFile(bench.file);
        after += now == expected;
        other += now != expected;
        EXPECT_TRUE(now == expected) << "a file of " << now.size() << " bytes; " << said;
        const std::vector<std::string> left = TempFiles(bench.programDir, "jkxpe");
        leftovers += !left.empty();
        EXPECT_TRUE(left.empty()) << left.size() << " left, the first " << (left.empty() ? "" : left[0]);
    }
    std::printf("Kills of the finishing start: %d runs, %d killed before the file was whole, then %d after, %d other, "
                "%d with files left\n", runs, unfinished, after, other, leftovers);
    EXPECT_GT(unfinished, 0) << "no kill came before the start had finished the edit";
}
