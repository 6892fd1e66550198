// The chunked search of the open file for the nearest match of any search row.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "platform/pixel_window.h"
#include "shell/fixed_text.h"
#include "shell/edit_state.h"
#include "tools/byte_search.h"
#include "tools/search_runner.h"

namespace {

struct Patterns {
    std::vector<std::string> bytes;  // per row, upper-cased where case does not count
    bool fold = false;
    int64_t maxLength = 0;
};

Patterns PreparePatterns(const std::vector<SearchRow>& rows, uint8_t numeric, uint8_t caseSensitive) {
    Patterns p;
    p.fold = !numeric && !caseSensitive;
    for (const SearchRow& row : rows) {
        std::string b = row.findBytes;
        if (p.fold) b = UpperCase(b);
        p.maxLength = std::max<int64_t>(p.maxLength, static_cast<int64_t>(b.size()));
        p.bytes.push_back(std::move(b));
    }
    return p;
}

// The bytes at `position` that the file holds, into `buffer`: positions past its end never match.
// The file's position is left alone, so that a read ahead may run beside the search.
std::string_view ReadChunk(std::vector<char>& buffer, int64_t position, int64_t count) {
    buffer.resize(static_cast<size_t>(count));
    size_t got = 0;
    if (FileReadAt(inputFile, static_cast<uint64_t>(position), buffer.data(), buffer.size(), &got) != 0 &&
        got > buffer.size())
        got = 0;
    return std::string_view(buffer.data(), std::min(got, buffer.size()));
}

// Reads the next chunk on a thread of its own while the search goes through this one, so that
// a long search costs about its reads alone. Leaving stops it after the read under way.
class ReadAhead {
public:
    ReadAhead() : thread_([this] { Run(); }) {}
    ~ReadAhead() {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    void Ask(int64_t position, int64_t count) {
        {
            const std::lock_guard<std::mutex> hold(lock_);
            position_ = position;
            count_ = count;
            asked_ = true;
        }
        changed_.notify_all();
    }
    // The chunk asked for, once read; its buffer is swapped with `buffer`.
    std::string_view Take(std::vector<char>& buffer) {
        std::unique_lock<std::mutex> hold(lock_);
        changed_.wait(hold, [this] { return !asked_; });
        buffer.swap(buffer_);
        return std::string_view(buffer.data(), view_.size());
    }

private:
    void Run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [this] { return asked_ || stop_; });
            if (stop_) return;
            hold.unlock();
            const std::string_view view = ReadChunk(buffer_, position_, count_);
            hold.lock();
            view_ = view;
            asked_ = false;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool asked_ = false, stop_ = false;
    int64_t position_ = 0, count_ = 0;
    std::vector<char> buffer_;
    std::string_view view_;
    std::thread thread_;  // last: it starts once the rest is set up
};

}  // namespace

SearchHit SearchForward(const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                        uint8_t numeric, uint8_t caseSensitive) {
    Patterns pat = PreparePatterns(rows, numeric, caseSensitive);
    if (pat.maxLength == 0) return {};
    int64_t p = cursor + 1;  // a match at the cursor itself is never found going forward
    if (p > range.end) return {};
    std::vector<char> buffer;
    // The rows of a number cost about as much to search as a chunk costs to read, so the chunks
    // from the third on are read ahead; the first two are read in line, so that a match near the
    // cursor, as in a run through many matches, costs no thread. One text row costs little beside
    // its read, and a thread would only add its hand-overs.
    std::unique_ptr<ReadAhead> ahead;
    bool searchedOne = false, aheadTried = pat.bytes.size() < 2;
    int64_t n = std::min(kSearchRead, range.end - p + 1);
    std::string_view view = ReadChunk(buffer, p, n);
    for (;;) {
        bool lastChunk = p + n - 1 >= range.end;
        const int64_t next = p + n - pat.maxLength;
        const bool more = !lastChunk && n > pat.maxLength;
        if (more && searchedOne && !aheadTried) {
            aheadTried = true;
            try {
                ahead = std::make_unique<ReadAhead>();
            } catch (...) {
                ahead.reset();  // no thread to be had: the chunks are read in line
            }
        }
        if (more && ahead) ahead->Ask(next, std::min(kSearchRead, range.end - next + 1));
        // A match starting in the overlap is left to the next chunk, where a longer row that
        // starts earlier but crosses this chunk's end is seen as well.
        size_t startLimit = lastChunk ? view.size() : static_cast<size_t>(n - pat.maxLength);
        const RowMatch m = FindFirstOfBytes(view, pat.bytes, pat.fold, startLimit);
        if (m.at != std::string_view::npos) return {p + static_cast<int64_t>(m.at), static_cast<int>(m.row + 1)};
        if (!more) return {};
        p = next;
        n = std::min(kSearchRead, range.end - p + 1);
        view = ahead ? ahead->Take(buffer) : ReadChunk(buffer, p, n);
        searchedOne = true;
    }
}

SearchHit SearchBackward(const std::vector<SearchRow>& rows, const SearchRange& range, int64_t cursor,
                         uint8_t numeric, uint8_t caseSensitive) {
    Patterns pat = PreparePatterns(rows, numeric, caseSensitive);
    if (pat.maxLength == 0) return {};
    // Text matches start before the cursor and may reach over it; numbers end before it.
    int64_t e = numeric ? cursor - 1 : cursor + static_cast<int64_t>(pat.bytes[0].size()) - 2;
    if (e < range.start) return {};
    std::vector<char> buffer;
    for (;;) {
        int64_t n = std::min(kSearchRead, e - range.start + 1);
        int64_t first = e - n + 1;
        std::string_view view = ReadChunk(buffer, first, n);
        const RowMatch m = FindLastOfBytes(view, pat.bytes, pat.fold);
        if (m.at != std::string_view::npos) return {first + static_cast<int64_t>(m.at), static_cast<int>(m.row + 1)};
        if (first <= range.start || n <= pat.maxLength) return {};
        e = first - 1 + pat.maxLength;
    }
}
