// Arbitrary bytes as kavel.hlp: every section the table or a link names loads and draws, page by
// page, without reading past the file's end; the viewer itself runs on keys to its end.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/headless/headless.h"
#include "shell/help_file.h"
#include "shell/help_viewer.h"
#include "shell/number_text.h"
#include "shell/text_drawing.h"
#include "tests/fuzz/program_dir.h"

namespace {

// Sections drawn per input: drawing costs far more than reading, so a few sections a run keep it fast.
constexpr int kMaxSectionsShown = 12;

// Every page of the section that was just loaded, as scrolling shows them.
void DrawAllPages(HelpViewerState& v) {
    int count = static_cast<int>(v.section.lines.size());
    if (count > kHelpMaxLines) std::abort();
    for (v.first = 1 + kHelpPageLines; v.first <= count; v.first += kHelpPageLines) RedrawHelpPage(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = WriteFuzzInput("kavel.hlp", data, size);
    if (!PrepareFuzzShell()) std::abort();
    currentFont = UiFont();

    HelpSection section;
    int count = LoadHelpSection(path, "home", section) ? section.sectionCount : 0;
    LoadHelpSection(path, "1", section);
    count = std::max(count, section.sectionCount);
    LoadHelpSection(path, "-1", section);
    LoadHelpSection(path, "99999", section);

    HelpViewerState v;
    int shown = 0;
    for (int k = 1; k <= count && shown < kMaxSectionsShown; k++, shown++) {
        if (!LoadHelpTopic(v, FormatSigned(k))) continue;
        DrawAllPages(v);
        // Links of the last page drawn lead to sections the table may not reach by number.
        HelpLink links[kHelpMaxLinks];
        int linkCount = v.linkCount;
        if (linkCount < 0 || linkCount > kHelpMaxLinks) std::abort();
        std::copy(v.links, v.links + linkCount, links);
        for (int i = 0; i < linkCount && shown < kMaxSectionsShown; i++, shown++)
            if (LoadHelpTopic(v, FormatSigned(links[i].section))) DrawAllPages(v);
    }

    // End, up a page, back, down, leave.
    HeadlessKeys("\xffO\xffI\x08\xffP\x1b");
    std::string topic = "home";
    try {
        RunHelpViewer(topic);
    } catch (const HeadlessScriptEnd&) {
        std::abort();
    }
    return 0;
}
