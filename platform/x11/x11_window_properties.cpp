// What the window tells the window manager: size, class, title, icon, close protocol.
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/xpm.h>

#include <cstdio>
#include <map>

#include "platform/pixel_window.h"
#include "platform/x11/x11_window.h"

namespace {

// ApplyIcon refuses an icon of another size, so the code below may count on 64 x 64 = 4096 pixels.
constexpr int kIconSize = 64;

// The count is in items of the given format, not bytes. For format 32 the data must be an array of
// longs. Passing False makes XInternAtom create an atom the server does not know yet.
void ReplaceProperty(X11Window& w, const char* name, Atom type, int format, const void* data, size_t count) {
    Atom property = XInternAtom(w.display, name, False);
    XChangeProperty(w.display, w.window, property, type, format, PropModeReplace,
                    static_cast<const unsigned char*>(data), static_cast<int>(count));
}

// A Latin-1 byte is its own code point, so from 0x80 up it takes exactly two UTF-8 bytes: 0xE9
// becomes 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    // Unsigned matters here: as a signed char, 0xE9 would be negative and pass the test for ASCII.
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// XSetWMHints replaces the whole property, so the input and state hints are given again when just
// the icon changes. A pixmap of 0 leaves its flag out.
void SetHints(X11Window& w, Pixmap icon, Pixmap mask) {
    XWMHints* hints = XAllocWMHints();
    if (!hints) return;
    hints->flags = InputHint | StateHint;
    hints->input = True;
    hints->initial_state = NormalState;
    if (icon) {
        hints->flags |= IconPixmapHint;
        hints->icon_pixmap = icon;
    }
    if (mask) {
        hints->flags |= IconMaskHint;
        hints->icon_mask = mask;
    }
    XSetWMHints(w.display, w.window, hints);
    XFree(hints);
}

// An icon whose alpha bytes are all 0 was written without alpha: show it opaque.
bool HasAlpha(const std::vector<uint32_t>& argb) {
    for (uint32_t p : argb)
        if (p >> 24) return true;
    return false;
}

// The property is width, height, then the pixels row by row: 4098 items for this size. Without
// alpha the top byte is forced to 0xFF, or the icon would be wholly transparent.
void SetNetIcon(X11Window& w, const std::vector<uint32_t>& argb, bool alpha) {
    // Format-32 properties travel as longs on the client side, whatever their size.
    std::vector<unsigned long> data;
    data.reserve(2 + argb.size());
    data.push_back(kIconSize);
    data.push_back(kIconSize);
    for (uint32_t p : argb) data.push_back(alpha ? p : (p | 0xFF000000u));
    ReplaceProperty(w, "_NET_WM_ICON", XA_CARDINAL, 32, data.data(), data.size());
}

// Writes the index in base 64, lowest digit first: 64 with two characters gives "AB". Names stay
// distinct while the index is below 64 to the power cpp.
std::string XpmChars(size_t index, unsigned cpp) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    std::string s;
    for (unsigned i = 0; i < cpp; i++, index /= 64) s += kAlphabet[index % 64];
    return s;
}

// The icon as an XPM image on the root window's visual, with a mask for transparent pixels.
bool CreateIconPixmap(X11Window& w, const std::vector<uint32_t>& argb, bool alpha, Pixmap& icon, Pixmap& mask) {
    Visual* visual = DefaultVisual(w.display, w.screen);
    const bool quantise = visual->c_class != TrueColor;
    // Maps a colour key to its position in names; data then holds that position for each pixel.
    std::map<uint32_t, unsigned> index;
    std::vector<std::string> names;
    std::vector<unsigned> data(argb.size());
    for (size_t i = 0; i < argb.size(); i++) {
        uint32_t p = argb[i];
        // The mask has one bit per pixel, so partial alpha is cut at the half: 0x7F disappears,
        // 0x80 shows solid.
        bool transparent = alpha && (p >> 24) < 0x80;
        // Opaque keys are cut to 24 bits, so white (0x00FFFFFF) cannot be confused with the
        // transparent key 0xFFFFFFFF.
        uint32_t key = transparent ? 0xFFFFFFFFu : ((quantise ? NearestCubeColour(p) : p) & 0xFFFFFFu);
        auto [it, added] = index.emplace(key, static_cast<unsigned>(names.size()));
        if (added) {
            char rgb[8];
            std::snprintf(rgb, sizeof rgb, "#%06X", static_cast<unsigned>(key & 0xFFFFFFu));
            names.push_back(transparent ? "None" : rgb);
        }
        data[i] = it->second;
    }
    // Finds the fewest characters that name all colours: 64 colours need one, 65 need two. With
    // 4096 pixels at most, two are enough.
    unsigned cpp = 1;
    for (size_t n = 64; n < names.size(); n *= 64) cpp++;
    // The table points into the strings of chars and names, so neither vector may grow or go away
    // before the Xpm call returns.
    std::vector<std::string> chars(names.size());
    std::vector<XpmColor> table(names.size());
    for (size_t i = 0; i < names.size(); i++) {
        chars[i] = XpmChars(i, cpp);
        table[i] = XpmColor{};
        table[i].string = chars[i].data();
        table[i].c_color = names[i].data();
    }
    XpmImage image{};
    image.width = kIconSize;
    image.height = kIconSize;
    image.cpp = cpp;
    image.ncolors = static_cast<unsigned>(table.size());
    image.colorTable = table.data();
    image.data = data.data();
    XpmAttributes attributes{};
    attributes.valuemask = XpmVisual | XpmColormap | XpmDepth | XpmCloseness;
    attributes.visual = visual;
    attributes.colormap = DefaultColormap(w.display, w.screen);
    attributes.depth = static_cast<unsigned>(DefaultDepth(w.display, w.screen));
    attributes.closeness = 40000;  // a full colormap takes the nearest colours instead of failing
    int result = XpmCreatePixmapFromXpmImage(w.display, RootWindow(w.display, w.screen), &image, &icon, &mask,
                                             &attributes);
    XpmFreeAttributes(&attributes);
    // Positive Xpm results are warnings, such as a colour that was only approximated, and the
    // pixmap exists; failures are negative. Without a "None" colour the mask stays 0.
    return result >= XpmSuccess;
}

}  // namespace

void SetWindowProperties(X11Window& w) {
    XSizeHints* size = XAllocSizeHints();
    if (size) {
        size->flags = PSize | PMinSize | PMaxSize | PBaseSize;
        // Equal minimum and maximum sizes tell the window manager that the window cannot be
        // resized.
        size->width = size->min_width = size->max_width = size->base_width = kScreenWidth;
        size->height = size->min_height = size->max_height = size->base_height = kScreenHeight;
        XSetWMNormalHints(w.display, w.window, size);
        XFree(size);
    }
    XClassHint* classHint = XAllocClassHint();
    if (classHint) {
        // XClassHint takes non-const pointers, hence local arrays; XSetClassHint copies them to
        // the server before they go out of scope.
        char name[] = "kavel", className[] = "Kavel";
        classHint->res_name = name;
        classHint->res_class = className;
        XSetClassHint(w.display, w.window, classHint);
        XFree(classHint);
    }
    SetHints(w, 0, 0);
    // With this protocol the close button sends a message instead of cutting the connection. The
    // wmDeleteWindow atom must already be set here.
    XSetWMProtocols(w.display, w.window, &w.wmDeleteWindow, 1);
    char host[256] = {};
    // The last byte stays 0, so a host name that was cut short is still terminated.
    if (gethostname(host, sizeof host - 1) == 0) {
        ReplaceProperty(w, "WM_CLIENT_MACHINE", XA_STRING, 8, host, std::char_traits<char>::length(host));
        // A process id means something only on its own host, so it is set only together with the
        // host name. It is widened to a long because format 32 reads longs.
        unsigned long pid = static_cast<unsigned long>(getpid());
        ReplaceProperty(w, "_NET_WM_PID", XA_CARDINAL, 32, &pid, 1);
    }
}

void ApplyTitle(X11Window& w, const std::string& latin1Title) {
    // WM_NAME's STRING type is Latin-1 already; the _NET_ names are UTF-8.
    std::string utf8 = Latin1ToUtf8(latin1Title);
    Atom utf8String = XInternAtom(w.display, "UTF8_STRING", False);
    XChangeProperty(w.display, w.window, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1Title.data()), static_cast<int>(latin1Title.size()));
    XChangeProperty(w.display, w.window, XA_WM_ICON_NAME, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(latin1Title.data()), static_cast<int>(latin1Title.size()));
    ReplaceProperty(w, "_NET_WM_NAME", utf8String, 8, utf8.data(), utf8.size());
    ReplaceProperty(w, "_NET_WM_ICON_NAME", utf8String, 8, utf8.data(), utf8.size());
}

// The new hints are set before FreeIcon runs, so they do not name a freed pixmap in between. If
// the pixmap cannot be made, the old pixmaps and hints stay, though _NET_WM_ICON already holds the
// new picture.
void ApplyIcon(X11Window& w, const std::vector<uint32_t>& argb64x64) {
    if (argb64x64.size() != static_cast<size_t>(kIconSize * kIconSize)) return;
    bool alpha = HasAlpha(argb64x64);
    SetNetIcon(w, argb64x64, alpha);
    Pixmap icon = 0, mask = 0;
    if (!CreateIconPixmap(w, argb64x64, alpha, icon, mask)) return;
    SetHints(w, icon, mask);
    FreeIcon(w);
    w.iconPixmap = icon;
    w.iconMask = mask;
}

void FreeIcon(X11Window& w) {
    if (w.iconPixmap) XFreePixmap(w.display, w.iconPixmap);
    if (w.iconMask) XFreePixmap(w.display, w.iconMask);
    // Zeroing both fields keeps a second call from freeing the same pixmaps again.
    w.iconPixmap = w.iconMask = 0;
}
