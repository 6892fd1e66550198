// The help viewer: one section of kavel.hlp at a time in the work area, with links,
// a home and a back icon, a scroll bar, keys and the mouse wheel.
#pragma once
#include <cstdint>
#include <string>

#include "shell/help_file.h"
#include "shell/palette.h"
#include "shell/wheel_count.h"

constexpr int kHelpPageLines = 13;
constexpr int kHelpMaxLinks = 100;
constexpr int kHelpHistory = 10;
constexpr uint32_t kHelpForeground = kUiLabel;
constexpr uint32_t kHelpBackground = kUiDark;
constexpr uint32_t kHelpLinkColour = 0xFF00FAFA;

struct HelpLink {
    int16_t x1 = 0, x2 = 0, y = 0, section = 0;
};

struct HelpMarkup {
    uint32_t foreground = kHelpForeground;
    uint32_t background = kHelpBackground;
    bool underline = false;
    bool box = false;
    bool linkStyle = false;
};

// The working state of one viewer call.
struct HelpViewerState {
    std::string topic;
    HelpSection section;
    int first = 1;
    HelpLink links[kHelpMaxLinks];
    int linkCount = 0;
    int openLink = -1;  // the entry whose link end is still to come on this line
    HelpMarkup markup;
    HelpMarkup saved;   // what the open link restores
    std::string history[kHelpHistory];
    int historyCount = 0;
    double backPressedUntil = 0;
    int thumbHeight = 0, thumbY = 0;
    WheelCount wheel;
};

// Runs until ESC; topic ("home", a section name or number) then holds the last section's name.
// Returns at once, drawing nothing, when the help file or the topic cannot be found.
void RunHelpViewer(std::string& topic);

// The parts the viewer is built from.
struct ThumbGeometry {
    int height = 0, y = 0;
};
ThumbGeometry HelpThumb(int lineCount, int first);
int FirstLineAtThumb(int lineCount, int mouseY, int thumbHeight);  // dragging the scroll bar
int ScrolledFirstLine(const std::string& key, int first, int lineCount);  // Up, Down, PgUp, PgDn, Home, End
bool LoadHelpTopic(HelpViewerState& v, const std::string& topic);  // draws the section's page
void RedrawHelpPage(HelpViewerState& v);
void RenderHelpLine(HelpViewerState& v, const std::string& line, int& x, int& y);
