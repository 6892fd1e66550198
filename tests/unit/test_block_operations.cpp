#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <optional>
#include <random>
#include <vector>

#include "platform/file_faults.h"
#include "platform/headless/headless.h"
#include "platform/pixel_window.h"
#include "shell/edit_state.h"
#include "shell/recovery/edit_recovery.h"
#include "tests/support/test_env.h"
#include "views/blocks/block_operations.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Keeps the low byte of each draw, so a fixed seed gives the same bytes on each run.
Bytes Random(size_t n, std::mt19937& gen) {
    Bytes v(n);
    for (auto& b : v) b = static_cast<uint8_t>(gen());
    return v;
}

// Here from is a 0-based offset, unlike the 1-based positions elsewhere: position p is offset p -
// 1. Nothing is clamped, so from + count must not exceed the size.
Bytes Slice(const Bytes& v, uint64_t from, uint64_t count) {
    return Bytes(v.begin() + static_cast<long>(from), v.begin() + static_cast<long>(from + count));
}

// The user's file lives apart from the program directory, with a second hard link that shows
// it is written in place and never replaced by a new file.
class BlockTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Two random draws in the name keep test processes running at the same time out of each
        // other's directories.
        std::random_device rd;
        root = fs::temp_directory_path() / ("kavel-blocks-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(root / "prog");
        fs::create_directories(root / "user");
        programDir = (root / "prog").string() + "/";
        userPath = root / "user" / "data.bin";
        linkPath = root / "user" / "link.bin";
        HeadlessReset();
        // A fixed id makes the buffer name predictable as b1234.tmp, which the test about a name
        // held by another run relies on.
        copyBufferId = 0x1234;
    }
    void TearDown() override {
        // The injected failure is global state, so it is switched off here lest it hit the writes
        // of the next test.
        InjectWriteFailure(-1);
        // The files are closed before the directory goes, because some platforms refuse to delete
        // an open file.
        for (int n = 1; n <= 255; n++)
            if (FileIsOpen(n)) FileClose(n);
        fs::remove_all(root);
        programDir.clear();
        inputPath.clear();
    }

    void Open(const Bytes& bytes) {
        if (FileIsOpen(inputFile)) FileClose(inputFile);
        // The old link has to go first: creating a link over an existing name fails, and the
        // fallback below would then quietly give up the check that the file is written in place.
        if (linkPath != userPath) fs::remove(linkPath);
        WriteBytes(userPath, bytes);
        std::error_code ec;
        fs::create_hard_link(userPath, linkPath, ec);
        if (ec) linkPath = userPath;  // a file system without links: the content checks still hold
        inputPath = userPath.string();
        // A fatal assertion in a helper ends only the helper, so the calling test still runs on
        // after a failure here.
        ASSERT_EQ(FileOpen(inputFile, inputPath, FileMode::ReadWrite), 0);
        editState = EditState{};
        editState.fileWritable = editState.writeEnabled = kOn;
        editState.growAllowed = kOff;
        editState.fileSize = bytes.size();
        // Computed from the state itself, so it must follow the lines that set the size and the
        // growth flag.
        editState.editableEnd = EditableEndFor(editState);
        editState.cursorPos = editState.pageTop = 1;
    }
    // Fills the copy buffer through the exchange file and the real import. It leaves shared.tmp
    // behind, so a test that cares about that file must set or remove it afterwards.
    void SetBuffer(const Bytes& bytes) {
        WriteBytes(root / "prog" / "shared.tmp", bytes);
        ASSERT_EQ(ImportBlock(), kBlockDone);
    }
    // Both ends belong to the block: 2..3 is two bytes, 3..2 is an empty block, and 0 as the start
    // means none.
    void Block(uint64_t start, uint64_t end) {
        editState.blockStart = start;
        editState.blockEnd = end;
    }
    // Reads through the second link. Had an operation put a new file at userPath, this name would
    // still show the old content and the comparison would fail.
    Bytes File() const { return ReadBytes(linkPath); }
    Bytes Buffer() const { return ReadBytes(root / "prog" / CopyBufferName()); }
    // Finds work files by a first letter of x or j. The copy buffer and shared.tmp start with
    // other letters and so do not count as leftovers.
    std::vector<fs::path> ScratchFiles() const {
        std::vector<fs::path> found;
        for (auto& e : fs::directory_iterator(root / "prog"))
            if (std::string("xj").find(e.path().filename().string()[0]) != std::string::npos) found.push_back(e.path());
        return found;
    }

    fs::path root, userPath, linkPath;
};

// What each operation should make of the file, the buffers and the state.
struct Model {
    Bytes file;
    // No value means that there is no buffer or exchange file at all; an empty vector is one that
    // exists and holds zero bytes. The operations return different codes for the two.
    std::optional<Bytes> buffer, shared;
    uint64_t cursor = 1, blockStart = 0, blockEnd = 0, editableEnd = 1;
    bool writing = true, growth = false;

    // Positions past the end read as 0. The caller must pass at least 1, since p - 1 is the index.
    uint8_t At(uint64_t p) const { return p <= file.size() ? file[p - 1] : 0; }
    Bytes BlockBytes() const {
        Bytes b;
        // A block may reach past the end: with a file of 5 bytes, 4..7 yields bytes 4 and 5 and
        // then two zeros.
        for (uint64_t p = blockStart; blockEnd >= blockStart && p <= blockEnd; p++) b.push_back(At(p));
        return b;
    }
    void Put(uint64_t p, uint8_t v) {
        // Writing past the end zero-fills the gap: position 9 in a file of 5 bytes makes it 9
        // long, with 6 to 8 zero.
        if (file.size() < p) file.resize(p, 0);
        file[p - 1] = v;
    }
    void LengthRule() {
        // Even an empty file keeps position 1 editable. With growth on, the limit applies until
        // the file itself is longer.
        editableEnd = growth ? std::max<uint64_t>(kGrowthLimit, file.size()) : std::max<uint64_t>(1, file.size());
    }
    // The buffer in place of first..last (or nothing), the rest of the file after it.
    void Splice(uint64_t first, uint64_t last, const Bytes& with) {
        // A last that lies before first - 1 is pulled up to it, so that an inverted range removes
        // nothing instead of repeating bytes in the tail.
        if (last + 1 < first) last = first - 1;
        // Past the end there is nothing to remove. An empty insert must leave the length alone;
        // otherwise zeros fill the gap, so inserting at 8 in a file of 5 bytes makes 6 and 7 zero.
        if (first > file.size()) {
            if (with.empty()) return;
            file.resize(first - 1, 0);
            file.insert(file.end(), with.begin(), with.end());
            return;
        }
        // The tail is saved before the resize drops it. For 2..3 in a file of 5 bytes it starts at
        // offset 3 and holds the last two bytes.
        Bytes tail = last < file.size() ? Slice(file, last, file.size() - last) : Bytes{};
        file.resize(first - 1);
        file.insert(file.end(), with.begin(), with.end());
        file.insert(file.end(), tail.begin(), tail.end());
    }

    uint8_t Copy() {
        if (!blockStart) return kBlockNone;
        buffer = BlockBytes();
        return kBlockDone;
    }
    uint8_t Remove() {
        if (!blockStart) return kBlockNone;
        if (!writing) return kBlockWritingOff;
        Splice(blockStart, blockEnd, {});
        LengthRule();
        // The cursor takes the block start before the next line clears it, even where that start
        // lies past the new end.
        cursor = blockStart;
        blockStart = blockEnd = 0;
        return kBlockDone;
    }
    uint8_t Cut() {
        uint8_t rc = Copy();
        // Relies on kBlockDone being zero. The copy comes first, so with writing off the buffer is
        // already replaced when the removal is refused.
        return rc ? rc : Remove();
    }
    uint8_t Paste() {
        if (!buffer) return kBlockNoBuffer;
        if (!writing) return kBlockWritingOff;
        // Overwrites from the cursor on, lengthening the file where needed. The cursor stays and
        // the pasted bytes become the block; an empty buffer at cursor 3 leaves the block 3..2.
        for (uint64_t i = 0; i < buffer->size(); i++) Put(cursor + i, (*buffer)[i]);
        blockStart = cursor;
        blockEnd = cursor + buffer->size() - 1;
        LengthRule();
        return kBlockDone;
    }
    // Common end of Insert and Replace, which have already checked that a buffer exists. The
    // inserted bytes become the block, with the cursor on the first one.
    uint8_t InsertAt(uint64_t first, uint64_t last) {
        Splice(first, last, *buffer);
        cursor = blockStart = first;
        blockEnd = first + buffer->size() - 1;
        LengthRule();
        return kBlockDone;
    }
    uint8_t Insert() {
        if (!buffer) return kBlockNoBuffer;
        if (!writing) return kBlockWritingOff;
        // A range that ends just before it starts replaces nothing, which makes this a pure
        // insert.
        return InsertAt(cursor, cursor - 1);
    }
    uint8_t Replace() {
        // The buffer is checked before the block, which decides the code when both are missing.
        if (!buffer) return kBlockNoBuffer;
        if (!blockStart) return kBlockNone;
        if (!writing) return kBlockWritingOff;
        return InsertAt(blockStart, blockEnd);
    }
    uint8_t Fill() {
        if (!blockStart) return kBlockNone;
        if (!writing) return kBlockWritingOff;
        // The byte under the cursor is the fill value, or 0 when the cursor is past the end. A
        // block past the end lengthens the file.
        uint8_t v = At(cursor);
        for (uint64_t p = blockStart; blockEnd >= blockStart && p <= blockEnd; p++) Put(p, v);
        LengthRule();
        return kBlockDone;
    }
    uint8_t Export() {
        if (!blockStart) return kBlockNone;
        shared = BlockBytes();
        return kBlockDone;
    }
    uint8_t Import() {
        if (!shared) return kBlockNothingToImport;
        buffer = shared;
        return kBlockDone;
    }
};

struct Operation {
    const char* name;
    uint8_t (*real)();
    uint8_t (Model::*model)();
};

// The failure test picks entries from this table by index, so a change in the order has to be
// carried over there.
const Operation kOperations[] = {
    {"Copy", CopyBlock, &Model::Copy},          {"Cut", CutBlock, &Model::Cut},
    {"Paste", PasteBlock, &Model::Paste},       {"Insert", InsertBlock, &Model::Insert},
    {"Replace", ReplaceBlock, &Model::Replace}, {"Remove", RemoveBlock, &Model::Remove},
    {"Fill", FillBlock, &Model::Fill},          {"Export", ExportBlock, &Model::Export},
    {"Import", ImportBlock, &Model::Import},
};

// Positions that matter for a file of `length` bytes: the chunk edges, its ends and just past them.
uint64_t PickPosition(uint64_t length, std::mt19937& gen) {
    // For an empty file length - 1 wraps to the largest value, and for a length of 1 it is 0; the
    // return below turns both into 1.
    const uint64_t picks[] = {1, 2, 16383, 16384, 16385, 32768, 32769, length - 1, length, length + 1, length + 3};
    uint64_t p = gen() % 3 == 0 ? 1 + gen() % (length + 1) : picks[gen() % std::size(picks)];
    return p == 0 || p > length + 40000 ? 1 : p;
}

TEST_F(BlockTest, EveryOperationMatchesTheModelOnRandomFilesBlocksAndCursors) {
    std::mt19937 gen(20240611);
    Model m;
    m.file = Random(50000, gen);
    Open(m.file);
    // Open worked out editableEnd with growth off, and the model starts the same way, so both
    // begin at 50000.
    m.LengthRule();
    for (int step = 0; step < 400; step++) {
        const uint64_t length = m.file.size();
        // Neither side recomputes editableEnd when the flag changes. An operation that leaves the
        // length alone, such as Copy, must therefore leave the earlier value standing.
        m.growth = gen() % 2;
        editState.growAllowed = m.growth ? kOn : kOff;
        m.writing = gen() % 8 != 0;
        editState.writeEnabled = m.writing ? kOn : kOff;
        m.cursor = editState.cursorPos = PickPosition(length, gen);
        if (gen() % 10 == 0) {
            m.blockStart = m.blockEnd = 0;
        } else if (gen() % 10 == 0) {
            m.blockStart = 1, m.blockEnd = length;  // the whole file
        } else {
            m.blockStart = PickPosition(length, gen);
            // Size 0 gives an end one before the start, an empty block, which is not the same as
            // no block.
            const uint64_t sizes[] = {0, 1, 2, 16383, 16384, 16385, 1 + gen() % 40000};
            uint64_t size = gen() % 4 == 0 ? (length >= m.blockStart ? length - m.blockStart + 1 : 1)  // to the end
                                           : sizes[gen() % std::size(sizes)];
            if (length > 90000 && gen() % 2) size = length / 2;  // keep the file from growing without bound
            m.blockEnd = m.blockStart + size - 1;
        }
        Block(m.blockStart, m.blockEnd);
        if (gen() % 15 == 0) {  // another running copy exported something, possibly nothing
            m.shared = Random(gen() % 3 == 0 ? 0 : gen() % 20000, gen);
            WriteBytes(root / "prog" / "shared.tmp", *m.shared);
        }
        const Operation& op = kOperations[gen() % std::size(kOperations)];
        // Records the state before the operation runs, since a failed comparison below would
        // otherwise show only the changed one.
        SCOPED_TRACE(testing::Message() << "step " << step << " " << op.name << " length " << length << " cursor "
                                        << m.cursor << " block " << m.blockStart << ".." << m.blockEnd);
        uint8_t expected = (m.*op.model)();
        ASSERT_EQ(op.real(), expected);
        ASSERT_EQ(File(), m.file);
        ASSERT_EQ(editState.fileSize, m.file.size());
        ASSERT_EQ(editState.editableEnd, m.editableEnd);
        ASSERT_EQ(editState.cursorPos, m.cursor);
        ASSERT_EQ(editState.blockStart, m.blockStart);
        ASSERT_EQ(editState.blockEnd, m.blockEnd);
        ASSERT_EQ(CopyBufferAvailable(), m.buffer.has_value());
        if (m.buffer) {
            ASSERT_EQ(Buffer(), *m.buffer);
        }
        if (m.shared) {
            // Importing reads the exchange file but must not use it up, so it has to match after
            // any operation.
            ASSERT_EQ(ReadBytes(root / "prog" / "shared.tmp"), *m.shared);
        }
        ASSERT_TRUE(ScratchFiles().empty());
    }
}

TEST_F(BlockTest, PreconditionsAreCheckedInOrderAndChangeNothing) {
    struct Case {
        const char* what;
        uint8_t (*op)();
        bool block, buffer, writing, shared;
        uint8_t code;
    };
    // Some rows break several rules at once to pin down which is checked first: replace with no
    // buffer, no block and writing off must report the missing buffer. Cut with writing off is
    // absent because it does change the buffer.
    const Case cases[] = {
        {"copy without block", CopyBlock, false, true, true, true, kBlockNone},
        {"cut without block", CutBlock, false, true, true, true, kBlockNone},
        {"remove without block", RemoveBlock, false, true, false, true, kBlockNone},
        {"fill without block", FillBlock, false, true, false, true, kBlockNone},
        {"export without block", ExportBlock, false, true, true, true, kBlockNone},
        {"compare without block", CompareBlock, false, false, true, true, kBlockNone},
        {"compare without buffer", CompareBlock, true, false, true, true, kBlockNoBuffer},
        {"replace without buffer or block", ReplaceBlock, false, false, false, true, kBlockNoBuffer},
        {"replace without block", ReplaceBlock, false, true, false, true, kBlockNone},
        {"replace with writing off", ReplaceBlock, true, true, false, true, kBlockWritingOff},
        {"paste without buffer, writing off", PasteBlock, true, false, false, true, kBlockNoBuffer},
        {"paste with writing off", PasteBlock, true, true, false, true, kBlockWritingOff},
        {"insert without buffer", InsertBlock, true, false, true, true, kBlockNoBuffer},
        {"insert with writing off", InsertBlock, true, true, false, true, kBlockWritingOff},
        {"remove with writing off", RemoveBlock, true, true, false, true, kBlockWritingOff},
        {"fill with writing off", FillBlock, true, true, false, true, kBlockWritingOff},
        {"import without exchange file", ImportBlock, false, true, false, false, kBlockNothingToImport},
    };
    const Bytes original = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case takes the next id and so a new buffer name; the buffer made by an earlier case
        // then does not count as present.
        copyBufferId = static_cast<uint16_t>(copyBufferId + 1);  // a run without a buffer yet
        fs::remove(root / "prog" / "shared.tmp");
        Open(original);
        if (c.buffer) SetBuffer({0xEE, 0xEE});
        // Has to come after SetBuffer, which itself writes shared.tmp.
        if (c.shared) WriteBytes(root / "prog" / "shared.tmp", {0xDD});
        else fs::remove(root / "prog" / "shared.tmp");
        Block(c.block ? 3 : 0, c.block ? 5 : 0);
        editState.cursorPos = 2;
        editState.writeEnabled = c.writing ? kOn : kOff;
        const EditState before = editState;
        EXPECT_EQ(c.op(), c.code);
        EXPECT_EQ(File(), original);
        EXPECT_EQ(CopyBufferAvailable(), c.buffer);
        if (c.buffer) {
            EXPECT_EQ(Buffer(), (Bytes{0xEE, 0xEE}));
        }
        EXPECT_EQ(editState.cursorPos, before.cursorPos);
        EXPECT_EQ(editState.blockStart, before.blockStart);
        EXPECT_EQ(editState.blockEnd, before.blockEnd);
        EXPECT_EQ(editState.fileSize, before.fileSize);
    }
}

TEST_F(BlockTest, CutWithWritingOffFillsTheBufferAndLeavesTheFile) {
    Open({1, 2, 3, 4, 5});
    Block(2, 3);
    editState.writeEnabled = kOff;
    EXPECT_EQ(CutBlock(), kBlockWritingOff);
    // The copy is done before writing is checked, so the block's bytes are in the buffer although
    // nothing was removed.
    EXPECT_EQ(Buffer(), (Bytes{2, 3}));
    EXPECT_EQ(File(), (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(BlockTest, EdgeResultsOfPasteRemoveAndFill) {
    Open({1, 2, 3, 4, 5});
    // An empty buffer still counts as a buffer, so the paste succeeds instead of reporting that
    // there is none.
    SetBuffer({});
    editState.cursorPos = 3;
    EXPECT_EQ(PasteBlock(), kBlockDone) << "an empty buffer selects nothing at the cursor";
    EXPECT_EQ(editState.blockStart, 3u);
    EXPECT_EQ(editState.blockEnd, 2u);
    EXPECT_EQ(File(), (Bytes{1, 2, 3, 4, 5}));

    Block(1, 5);
    editState.growAllowed = kOn;
    EXPECT_EQ(RemoveBlock(), kBlockDone);
    EXPECT_TRUE(File().empty());
    EXPECT_EQ(editState.fileSize, 0u);
    EXPECT_EQ(editState.editableEnd, kGrowthLimit);
    EXPECT_EQ(editState.cursorPos, 1u);
    EXPECT_EQ(editState.blockStart, 0u);

    Block(2, 4);  // wholly past the end: removing it must not lengthen the file
    EXPECT_EQ(RemoveBlock(), kBlockDone);
    EXPECT_TRUE(File().empty());
    // The cursor moves to the block start although the file is empty and position 2 lies past its
    // end.
    EXPECT_EQ(editState.cursorPos, 2u);

    editState.cursorPos = 9;
    Block(2, 3);
    EXPECT_EQ(FillBlock(), kBlockDone) << "the cursor past the end fills with zero bytes";
    // Filling 2..3 of an empty file also creates position 1, as a zero in the gap.
    EXPECT_EQ(File(), (Bytes{0, 0, 0}));
    EXPECT_EQ(editState.fileSize, 3u);
}

TEST_F(BlockTest, CopyOfABlockPastTheEndGivesZeroBytesNotStaleOnes) {
    std::mt19937 gen(7);
    Bytes data = Random(20000, gen);
    Open(data);
    // The block is 20011 bytes long, but only the first 11, positions 19990 to 20000, exist in the
    // file. The other 20000 must be zeros, a stretch longer than one chunk of 16384.
    Block(19990, 40000);
    EXPECT_EQ(CopyBlock(), kBlockDone);
    Bytes expected = Slice(data, 19989, 11);
    expected.resize(40000 - 19990 + 1, 0);
    EXPECT_EQ(Buffer(), expected);
    EXPECT_EQ(File(), data);
}

TEST_F(BlockTest, ACopyBufferNameHeldByAnotherRunIsLeftToIt) {
    Open({1, 2, 3});
    WriteBytes(root / "prog" / "b1234.tmp", {9, 9, 9, 9});
    // The file exists under this run's buffer name, but this run did not make it, so it must not
    // be offered for pasting.
    EXPECT_FALSE(CopyBufferAvailable());
    EXPECT_EQ(PasteBlock(), kBlockNoBuffer);
    // With this draw the copy has to move to id 0x8000, the middle of the 16-bit range, instead of
    // writing over the other file.
    HeadlessSetRandom(0.5);
    Block(1, 2);
    EXPECT_EQ(CopyBlock(), kBlockDone);
    EXPECT_EQ(copyBufferId, 0x8000);
    EXPECT_TRUE(CopyBufferOwned());
    EXPECT_EQ(Buffer(), (Bytes{1, 2}));
    EXPECT_EQ(ReadBytes(root / "prog" / "b1234.tmp"), (Bytes{9, 9, 9, 9}));
}

// A failed write at every step of a length-changing edit, the record's own writing included, and
// a disk that stays full or frees up again: code 2 and editState as it was; then either the file
// is unchanged and nothing is left in the program directory, or one edit record is kept and the
// recovery at the next start finishes the edit exactly.
TEST_F(BlockTest, AFailedWriteAtAnyStepIsUndoneOrFinishedByTheRecord) {
    std::mt19937 gen(99);
    const Bytes original = Random(40000, gen), buffer = Random(20000, gen);
    struct Case {
        const char* name;
        const Operation& op;
        uint64_t cursor, blockStart, blockEnd;
        bool overwrites;  // changes bytes the file holds, so that a failure there needs the record
        bool recorded = true;  // false for a bare cut of the end, which happens whole or not at all
    };
    const Operation& remove = kOperations[5];
    const Operation& insert = kOperations[3];
    const Operation& replace = kOperations[4];
    const Operation& paste = kOperations[2];
    const Operation& cut = kOperations[1];
    const Case cases[] = {
        {"remove in the middle", remove, 1, 10001, 15000, true},
        {"remove at 1", remove, 1, 1, 16384, true},
        {"size cut", remove, 1, 30001, 40000, false, false},
        {"cut", cut, 1, 20000, 20001, true},
        {"insert", insert, 16385, 0, 0, true},
        {"insert at 1", insert, 1, 0, 0, true},
        {"replace with a longer buffer", replace, 1, 5001, 6000, true},
        {"replace with a shorter one", replace, 1, 5001, 36000, true},
        {"paste in the middle", paste, 100, 0, 0, true},
        {"paste past the end", paste, 30001, 0, 0, true},
        {"paste with a gap after the end", paste, 45001, 0, 0, false},
    };
    for (const Case& c : cases) {
        for (int failures : {-1, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << (failures < 0 ? ", disk stays full" : ", one failure"));
            Model m;
            m.file = original;
            m.buffer = buffer;
            m.cursor = c.cursor;
            m.blockStart = c.blockStart;
            m.blockEnd = c.blockEnd;
            ASSERT_EQ((m.*c.op.model)(), kBlockDone);
            bool succeeded = false, sawKept = false;
            for (int okWrites = 0; okWrites < 100 && !succeeded; okWrites++) {
                SCOPED_TRACE(okWrites);
                Open(original);
                SetBuffer(buffer);
                editState.cursorPos = c.cursor;
                Block(c.blockStart, c.blockEnd);
                const EditState before = editState;
                InjectWriteFailure(okWrites, failures);
                uint8_t rc = c.op.real();
                InjectWriteFailure(-1);
                if (rc == kBlockDone) {
                    succeeded = true;
                    EXPECT_EQ(File(), m.file);
                    EXPECT_TRUE(ScratchFiles().empty());
                    continue;
                }
                ASSERT_EQ(rc, kBlockCopyFailed);
                EXPECT_EQ(editState.cursorPos, before.cursorPos);
                EXPECT_EQ(editState.blockStart, before.blockStart);
                EXPECT_EQ(editState.blockEnd, before.blockEnd);
                EXPECT_EQ(editState.fileSize, before.fileSize);
                EXPECT_EQ(editState.editableEnd, before.editableEnd);
                const std::vector<fs::path> kept = ScratchFiles();
                if (kept.empty()) {
                    EXPECT_EQ(File(), original) << "changed without a record to finish it";
                    continue;
                }
                ASSERT_EQ(kept.size(), 1u);
                sawKept = true;
                HeadlessReset();
                // A failure before the first byte changed is dropped; one part way is finished.
                const bool untouched = File() == original;
                EXPECT_EQ(RecoverInterruptedEdits(false), !untouched);
                EXPECT_NE(HeadlessTerminal().find(untouched ? "had not changed the file" : "Finished an interrupted edit of"),
                          std::string::npos);
                EXPECT_EQ(File(), untouched ? original : m.file);
                EXPECT_TRUE(ScratchFiles().empty());
            }
            EXPECT_TRUE(succeeded);
            // Past the end a failure is undone by setting the old length back, unless that fails too.
            EXPECT_EQ(sawKept, c.overwrites || (failures < 0 && c.recorded));
        }
    }
}

TEST_F(BlockTest, RemoveAndInsertWorkThroughTheOpenHandleWhenThePathIsGone) {
    std::mt19937 gen(5);
    const Bytes data = Random(30000, gen);
    Open(data);
    std::error_code ec;
#ifdef _WIN32
    GTEST_SKIP() << "an open file keeps its name until it is closed";
#endif
    // Needs the second link, which keeps the content readable once the path is gone. Where the
    // link could not be made, the test is skipped.
    if (linkPath == userPath || !fs::remove(userPath, ec)) GTEST_SKIP() << "an open file keeps its name here";
    // A reopen by path would now fail or make a new file.
    SetBuffer({7, 7, 7});
    Block(101, 20000);
    ASSERT_EQ(RemoveBlock(), kBlockDone);
    editState.cursorPos = 50;
    ASSERT_EQ(InsertBlock(), kBlockDone);
    // The removal leaves bytes 1 to 100 and 20001 onward; the insert at 50 then puts the three
    // sevens after the first 49.
    Bytes expected = Slice(data, 0, 49);
    expected.insert(expected.end(), {7, 7, 7});
    expected.insert(expected.end(), data.begin() + 49, data.begin() + 100);
    expected.insert(expected.end(), data.begin() + 20000, data.end());
    EXPECT_EQ(File(), expected);
    EXPECT_FALSE(fs::exists(userPath));
}

// One process exports blocks of different sizes in a loop while this one imports: every
// imported buffer is one whole block, never a mix or a part.
constexpr uint64_t kExchangeSizes[] = {40000, 1, 70000};

TEST_F(BlockTest, ImportWhileAnotherCopyExportsAlwaysGetsAWholeBlock) {
#ifdef _WIN32
    GTEST_SKIP() << "starts the exporting side through a POSIX shell";
#endif
    const fs::path self = fs::read_symlink("/proc/self/exe");
    // This binary runs itself again, limited to the one exporting test. The environment variable
    // passes the directory on, because programDir is not shared between processes.
    const std::string command = "KAVEL_EXPORT_LOOP_DIR='" + (root / "prog").string() + "' '" + self.string() +
                                "' --gtest_filter=BlockExchangeChild.ExportsInALoop >/dev/null 2>&1";
    Open({0});
    // The blocking call runs on its own thread while this one imports. If an assertion leaves the
    // test early, the future's destructor still waits for the child, so the directory is not
    // removed under it.
    std::future<int> child = std::async(std::launch::async, [command] { return std::system(command.c_str()); });
    int wholeBlocks = 0;
    while (child.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        uint8_t rc = ImportBlock();
        // Expected until the child has made its first export.
        if (rc == kBlockNothingToImport) continue;
        ASSERT_EQ(rc, kBlockDone);
        const Bytes got = Buffer();
        ASSERT_FALSE(got.empty());
        const uint8_t v = got[0];
        // Guards the table lookup in the next line, where the letter gives the index: C is 2 and
        // must come with 70000 bytes.
        ASSERT_TRUE(v >= 'A' && v <= 'C');
        ASSERT_EQ(got.size(), kExchangeSizes[v - 'A']);
        ASSERT_EQ(std::count(got.begin(), got.end(), v), static_cast<long>(got.size()));
        wholeBlocks++;
    }
    EXPECT_EQ(child.get(), 0);
    // Without a minimum the test would also pass if no import ever met an export.
    EXPECT_GT(wholeBlocks, 10);
}

TEST(BlockExchangeChild, ExportsInALoop) {
    const char* dir = std::getenv("KAVEL_EXPORT_LOOP_DIR");
    // In an ordinary run the variable is not set and the test is skipped; it does its work only
    // when started by the test above.
    if (!dir) GTEST_SKIP() << "the exporting side of ImportWhileAnotherCopyExportsAlwaysGetsAWholeBlock";
    programDir = std::string(dir) + "/";
    Bytes file;
    // The file is 40000 bytes of A, one B and 70000 of C, so a block's letter tells how long it
    // must be.
    for (int k = 0; k < 3; k++) file.insert(file.end(), kExchangeSizes[k], static_cast<uint8_t>('A' + k));
    const fs::path path = fs::path(dir) / "exporter.bin";
    WriteBytes(path, file);
    ASSERT_EQ(FileOpen(inputFile, path.string(), FileMode::ReadWrite), 0);
    for (int i = 0; i < 600; i++) {
        int k = i % 3;
        uint64_t start = 1;
        // Skips the runs before this one: for C the start is 1 + 40000 + 1 = 40002 and the end is
        // 110001, the last byte of the file.
        for (int j = 0; j < k; j++) start += kExchangeSizes[j];
        editState.blockStart = start;
        editState.blockEnd = start + kExchangeSizes[k] - 1;
        ASSERT_EQ(ExportBlock(), kBlockDone);
    }
    FileClose(inputFile);
}

}  // namespace
