#include "shell/help_file.h"

#include <algorithm>

#include "platform/pixel_window.h"
#include "shell/number_text.h"

namespace {

constexpr uint8_t kEndMark = 26;
// A section is a name, a title and up to 200 lines, each at most 1 + 255 bytes.
constexpr uint64_t kMaxSectionBytes = 2 * 256 + kHelpMaxLines * 256;

class OpenHelpFile {
public:
    explicit OpenHelpFile(const std::string& path) : number_(FreeFileNumber()) {
        if (number_ != 0 && FileOpen(number_, path, FileMode::ReadOnly) == 0) {
            open_ = true;
            length_ = FileLength(number_);
        }
    }
    ~OpenHelpFile() {
        if (open_) FileClose(number_);
    }
    bool IsOpen() const { return open_; }
    uint64_t Length() const { return length_; }

    // Exactly `count` bytes from the 1-based position pos, all inside the file.
    bool Read(uint64_t pos, void* buffer, size_t count) const {
        if (pos == 0 || pos > length_ || count > length_ - pos + 1) return false;
        size_t got = 0;
        return FileRead(number_, pos, buffer, count, &got) == 0 && got == count;
    }

private:
    int number_;
    bool open_ = false;
    uint64_t length_ = 0;
};

// Entries of the table that lie inside the file; a negative count has none.
int UsableSectionCount(const OpenHelpFile& file) {
    uint8_t n[2];
    if (!file.Read(5, n, 2)) return 0;
    int count = static_cast<int16_t>(n[0] | n[1] << 8);
    if (count <= 0) return 0;
    uint64_t fits = (file.Length() - 6) / 4;
    return static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(count), fits));
}

uint64_t EntryPosition(const OpenHelpFile& file, int k) {
    uint8_t p[4];
    if (!file.Read(4 * static_cast<uint64_t>(k) + 3, p, 4)) return 0;
    return static_cast<uint64_t>(p[0]) | p[1] << 8 | p[2] << 16 | static_cast<uint64_t>(p[3]) << 24;
}

// Takes one length-prefixed text from bytes at `at`; false when it runs past their end.
bool TakeText(const std::vector<uint8_t>& bytes, size_t& at, std::string& text) {
    if (at >= bytes.size()) return false;
    size_t n = bytes[at];
    if (n > bytes.size() - at - 1) return false;
    text.assign(reinterpret_cast<const char*>(bytes.data()) + at + 1, n);
    at += 1 + n;
    return true;
}

bool ReadName(const OpenHelpFile& file, uint64_t pos, std::string& name) {
    uint8_t n = 0;
    if (!file.Read(pos, &n, 1)) return false;
    name.resize(n);
    return n == 0 || file.Read(pos + 1, name.data(), n);
}

// A topic that reads as a non-zero number names a section by its number (names never begin
// with a digit); 0 means a name, -1 a number that no section can have.
int TopicNumber(const std::string& topic) {
    IntegerTextRule rule;
    rule.prefixes = false;
    IntegerTextValue v = ReadIntegerText(topic, rule);
    if (v.magnitude == 0) return 0;
    if (v.negative || v.magnitude > 32767) return -1;
    return static_cast<int>(v.magnitude);
}

}  // namespace

bool LoadHelpSection(const std::string& path, const std::string& topic, HelpSection& section) {
    OpenHelpFile file(path);
    if (!file.IsOpen()) return false;
    int count = UsableSectionCount(file);

    uint64_t pos = 0;
    int k = TopicNumber(topic);
    if (k != 0) {
        if (k < 1 || k > count) return false;
        pos = EntryPosition(file, k);
    } else {
        std::string name;
        for (int i = 1; i <= count && pos == 0; i++) {
            uint64_t at = EntryPosition(file, i);
            if (at != 0 && ReadName(file, at, name) && name == topic) pos = at;
        }
    }
    if (pos == 0 || pos > file.Length()) return false;

    std::vector<uint8_t> bytes(static_cast<size_t>(std::min(file.Length() - pos + 1, kMaxSectionBytes)));
    if (!file.Read(pos, bytes.data(), bytes.size())) return false;

    HelpSection loaded;
    loaded.sectionCount = count;
    size_t at = 0;
    if (!TakeText(bytes, at, loaded.name) || !TakeText(bytes, at, loaded.title)) return false;
    // A section without its end mark ends with the file, or at the line cap.
    std::string line;
    while (static_cast<int>(loaded.lines.size()) < kHelpMaxLines && TakeText(bytes, at, line)) {
        loaded.lines.push_back(line);
        if (line.find(static_cast<char>(kEndMark)) != std::string::npos) break;
    }
    section = std::move(loaded);
    return true;
}
