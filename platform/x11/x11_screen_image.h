// The window's picture in the visual's own format: one XImage of the screen size,
// in MIT-SHM shared memory when the server takes it, else sent with XPutImage.
#pragma once
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdint>

#include "platform/x11/x11_pixel_format.h"

class ScreenImage {
public:
    bool Create(Display* display, Visual* visual, int depth, int width, int height, bool tryShared);
    void Destroy();
    void ConvertRows(const uint32_t* argb, int firstRow, int rowCount, const PixelFormat& format);
    void Put(Window window, GC gc, int x, int y, int width, int height);
    // With shared memory the server reads the image later: wait for it before changing the image again.
    void Finish();
    bool shared() const { return shared_; }

private:
    bool CreateShared(Visual* visual, int depth, int width, int height);

    Display* display_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo segment_{};
    bool shared_ = false;
    bool pending_ = false;
};
