// The X side of the one window. OpenPixelWindow fills it on the program's thread;
// from then on only the window thread touches it, until ClosePixelWindow joins that thread.
#pragma once
#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/x11/x11_pixel_format.h"
#include "platform/x11/x11_screen_image.h"

struct X11Window {
    Display* display = nullptr;
    int screen = 0;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    Colormap colormap = 0;
    bool ownColormap = false;
    GC gc = nullptr;
    PixelFormat format;
    ScreenImage image;
    Atom wmProtocols = 0, wmDeleteWindow = 0;
    Pixmap iconPixmap = 0, iconMask = 0;
    std::vector<uint32_t> shadow;  // the frame as the screen shows it
};

// Fixed size, class, close-button protocol, process id: set once before mapping.
void SetWindowProperties(X11Window& w);
void ApplyTitle(X11Window& w, const std::string& latin1Title);
void ApplyIcon(X11Window& w, const std::vector<uint32_t>& argb64x64);
void FreeIcon(X11Window& w);
