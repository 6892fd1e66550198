/*
 * Pins down the byte layout of kavel.cfg and how it is read back into the global settings, panel
 * slots and map representation. Tests take a default file from SaveSettings, change bytes at fixed
 * offsets and load it again, so a moved field fails here. The layout is 6 leading bytes, eight
 * 24-byte slot records, a 4-byte mark at 198 and a settings block from 202 to the end at 334. The
 * state is global, so both helpers restore the defaults first.
 */
#include <cstring>

#include "shell/edit_state.h"
#include "shell/settings.h"
#include "platform/headless/headless.h"
#include "tests/support/test_env.h"

namespace {

class SettingsTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        SetDefaultSettings();
    }
    // Resets the global settings as well as the file, so values a test has set earlier are lost
    // after this call.
    std::vector<uint8_t> DefaultFile() {
        SetDefaultSettings();
        SaveSettings();
        return ReadBytes(dir / "kavel.cfg");
    }
    // Defaults go in just before the read, so a value the loader refuses shows its default and not
    // what the previous load left.
    void Load(const std::vector<uint8_t>& file) {
        WriteBytes(dir / "kavel.cfg", file);
        SetDefaultSettings();
        LoadSettings();
    }
};

// Little-endian read; at + 3 must lie inside the vector. The top byte is cast before the shift
// because it would otherwise be an int, and 0xFF << 24 does not fit one.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

TEST_F(SettingsTest, DefaultsAreSavedByteForByte) {
    std::vector<uint8_t> f = DefaultFile();
    ASSERT_EQ(f.size(), 334u);
    EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "KCFG");
    EXPECT_EQ(f[4], 1);
    EXPECT_EQ(f[5], 8);
    // Slot 2: "UByte (H)", kind I, radix H, 1 byte, little-endian, unsigned.
    const uint8_t slot2[24] = {'U', 'B', 'y', 't', 'e', ' ', '(', 'H', ')', 0, 0, 0, 0, 0, 0, 0, 0,
                               'I', 0, 'H', 0, 1, 0, 0};
    EXPECT_EQ(std::memcmp(f.data() + 6 + 24, slot2, 24), 0);
    // Byte 23 of a record is the signed flag and byte 21 the size; record n starts at 6 + 24 * (n
    // - 1).
    EXPECT_EQ(f[6 + 24 * 4 + 23], 255) << "slot 5 Word is signed";
    EXPECT_EQ(f[6 + 24 * 7 + 21], 8) << "slot 8 UQWord has 8 bytes";
    EXPECT_EQ(std::string(f.begin() + 198, f.begin() + 202), "eodt");
    const size_t s = 202;
    EXPECT_EQ(U32(f, s + 0), 0xFF00C8C8u);
    EXPECT_EQ(U32(f, s + 16), 0x00000000u);
    EXPECT_EQ(U32(f, s + 72), 0xFF000000u);
    EXPECT_EQ(f[s + 76], 1);
    EXPECT_EQ(f[s + 77], 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + s + 78)), "cp437.cs");
    EXPECT_EQ(f[s + 94], 0);
    EXPECT_EQ(f[s + 95], 1);
    EXPECT_EQ(f[s + 96], 255);
    EXPECT_EQ(U32(f, s + 105), 128u);
    EXPECT_EQ(f[s + 109], 1);
    // Three representations of seven bytes, for cells of 1, 2 and 3 bytes. The closing 0xFF is -1
    // in a signed byte.
    const uint8_t reps[21] = {0, 2, 3, 5, 6, 7, 0xFF, 0, 4, 5, 10, 11, 15, 0xFF, 0, 7, 8, 15, 16, 23, 0xFF};
    EXPECT_EQ(std::memcmp(f.data() + s + 110, reps, 21), 0);
    EXPECT_EQ(f[s + 131], 4);
}

TEST_F(SettingsTest, LoadTakesWhatTheFileHoldsInTwoStages) {
    std::vector<uint8_t> good = DefaultFile();
    good[202 + 76] = 2;            // defaultEditor
    good[202 + 109] = 2;           // mapCellBytes
    // 110 + 7 is the first byte of the second representation, read back below as redLo.
    good[202 + 117] = 9;           // stored 2-byte representation differs from the preset
    good[6 + 0] = 'Z';             // slot 1 name
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        uint8_t editor;
        char slot1;
        uint8_t count;
    };
    std::vector<uint8_t> version2 = good;
    version2[4] = 2;
    // 198 bytes keep the head and all slot records but drop the mark and the settings block.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 198);
    std::vector<uint8_t> count3 = good;
    count3[5] = 3;
    // The editor value tells whether the settings block was taken and the slot letter whether the
    // records were: Z with editor 1 means only the first stage got through.
    const Case cases[] = {
        {"whole file", good, 2, 'Z', 8},
        {"version 2", version2, 1, 'U', 8},
        {"cut after the slots", cut, 1, 'Z', 8},
        {"count 3", count3, 2, 'Z', 3},  // the block keeps its place after all 8 records
        {"three bytes", {'K', 'C', 'F'}, 1, 'U', 8},
    };
    for (const Case& c : cases) {
        Load(c.file);
        EXPECT_EQ(settings.defaultEditor, c.editor) << c.what;
        EXPECT_EQ(panelSlots[0].name.Get()[0], c.slot1) << c.what;
        EXPECT_EQ(panelSlotCount, c.count) << c.what;
    }
    Load(good);
    const ColourRepresentation preset2 = {0, 4, 5, 10, 11, 15, -1};
    // The active representation comes from the 2-byte preset, while the differing stored one keeps
    // its 9 in settings.
    EXPECT_EQ(std::memcmp(&mapRepresentation, &preset2, 7), 0);
    EXPECT_EQ(settings.mapRepresentations[1].redLo, 9);
}

TEST_F(SettingsTest, HostileValuesFallBackToTheirDefaults) {
    std::vector<uint8_t> f = DefaultFile();
    f[5] = 200;                     // slot count
    f[202 + 76] = 9;                // defaultEditor
    f[202 + 131] = 0;               // mapZoom
    f[202 + 109] = 3;               // mapCellBytes
    f[202 + 105] = 4;               // mapWidth 4
    f[202 + 112] = 40;              // representation bit beyond an 8-bit cell
    // seekOffset takes eight bytes from 97; setting the top bit of its last byte adds 2 to the
    // power 63.
    f[202 + 97 + 7] = 0x80;         // seekOffset far too large
    // The path is exactly 16 characters, so it fills the name field and leaves no terminating
    // zero.
    std::memcpy(f.data() + 202 + 78, "../../etc/passwd", 16);
    // The whole slot falls back, so both name and size are checked.
    f[6 + 24 * 3 + 21] = 7;         // slot 4: integer of 7 bytes
    Load(f);
    EXPECT_EQ(panelSlotCount, 8);
    EXPECT_EQ(settings.defaultEditor, 1);
    EXPECT_EQ(settings.mapZoom, 4);
    EXPECT_EQ(settings.mapCellBytes, 1);
    EXPECT_EQ(settings.mapWidth, 128u);
    EXPECT_EQ(settings.mapRepresentations[0].greenLo, 3);
    EXPECT_EQ(settings.seekOffset, 0u);
    EXPECT_EQ(settings.charsetFile.Get(), "cp437.cs");
    EXPECT_EQ(panelSlots[3].size, 2);
    EXPECT_EQ(panelSlots[3].name.Get(), "UWord");
}

TEST_F(SettingsTest, HostileFileStillStartsTheProgram) {
    std::vector<uint8_t> f = DefaultFile();
    f[5] = 200;
    // Zero lies below the editor range, where the previous test tried 9 above it.
    f[202 + 76] = 0;
    f[202 + 131] = 0;
    WriteBytes(dir / "kavel.cfg", f);
    WriteText(Path("data.bin"), "abc");
    HeadlessKeys("\x1b");
    EXPECT_EQ(RunProgram(Path("data.bin")), 0);
    EXPECT_EQ(settings.defaultEditor, 1);
    EXPECT_TRUE(HeadlessTitle().find("[data.bin]") != std::string::npos);
}

TEST_F(SettingsTest, SavingNeverShortensALongerFile) {
    // 400 bytes are 66 more than a settings file needs; that tail must survive the save.
    std::vector<uint8_t> old(400, 0xAB);
    WriteBytes(dir / "kavel.cfg", old);
    SetDefaultSettings();
    panelSlotCount = 3;
    SaveSettings();
    std::vector<uint8_t> f = ReadBytes(dir / "kavel.cfg");
    ASSERT_EQ(f.size(), 400u);
    EXPECT_EQ(f[5], 3);
    EXPECT_EQ(std::vector<uint8_t>(f.begin() + 334, f.end()), std::vector<uint8_t>(66, 0xAB));
    // This overwrites the same file, so f had to be read before. The file is still 400 bytes long,
    // hence the cut to 334. Only the count byte differs, because all eight records are written
    // even when three slots are in use.
    std::vector<uint8_t> expected = DefaultFile();
    expected.resize(334);
    expected[5] = 3;
    EXPECT_EQ(std::vector<uint8_t>(f.begin(), f.begin() + 334), expected);
}

}  // namespace
