/*
 * Keeps one client-side picture in the visual's format and sends parts of it to a window. Create
 * tries shared memory first and falls back to an ordinary heap image, and the other methods follow
 * that choice through shared_. ConvertRows writes pixels into the image, Put sends a rectangle,
 * and Finish waits until the server has read what was sent. Destroy must come before the display
 * is closed.
 */
#include "platform/x11/x11_screen_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>

#include <atomic>
#include <bit>
#include <cstdlib>

namespace {

// The extension can be there while the server cannot reach our memory (a remote or
// containerised display): XShmAttach then fails only asynchronously, as an X error.
std::atomic<bool> attachRefused{false};

// Xlib's default handler would end the program; this one only records the refusal, so CreateShared
// can back out.
int CatchAttachError(Display*, XErrorEvent*) {
    attachRefused = true;
    return 0;
}

uint32_t Swap32(uint32_t v) { return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24); }
uint16_t Swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }

}  // namespace

// Every failure leaves image_ null, so that Create can start afresh with a heap image.
bool ScreenImage::CreateShared(Visual* visual, int depth, int width, int height) {
    image_ = XShmCreateImage(display_, visual, static_cast<unsigned>(depth), ZPixmap, nullptr, &segment_,
                             static_cast<unsigned>(width), static_cast<unsigned>(height));
    if (!image_) return false;
    // The size comes from bytes_per_line, which includes any row padding, so the image header has
    // to be created before the segment.
    segment_.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image_->bytes_per_line) * image_->height,
                            IPC_CREAT | 0600);
    if (segment_.shmid < 0) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    void* memory = shmat(segment_.shmid, nullptr, 0);
    if (memory == reinterpret_cast<void*>(-1)) {
        shmctl(segment_.shmid, IPC_RMID, nullptr);
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    segment_.shmaddr = image_->data = static_cast<char*>(memory);
    segment_.readOnly = False;

    attachRefused = false;
    XErrorHandler previous = XSetErrorHandler(CatchAttachError);
    Status attached = XShmAttach(display_, &segment_);
    // The round trip brings a refusal in while our handler is still installed; without it the
    // error would reach the previous handler.
    XSync(display_, False);
    XSetErrorHandler(previous);
    // Both sides are attached (or never will be): the segment goes away with the last detach,
    // even when the program dies.
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    if (attached && !attachRefused) return true;

    shmdt(segment_.shmaddr);
    // XDestroyImage would otherwise call free() on memory that came from shmat.
    image_->data = nullptr;
    XDestroyImage(image_);
    image_ = nullptr;
    segment_ = XShmSegmentInfo{};
    return false;
}

bool ScreenImage::Create(Display* display, Visual* visual, int depth, int width, int height, bool tryShared) {
    display_ = display;
    shared_ = tryShared && XShmQueryExtension(display) && CreateShared(visual, depth, width, height);
    if (shared_) return true;
    image_ = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                          static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (!image_) return false;
    // Allocated with calloc because XDestroyImage releases the data with free(); the picture
    // starts zeroed.
    image_->data = static_cast<char*>(std::calloc(static_cast<size_t>(image_->bytes_per_line), image_->height));
    if (!image_->data) {
        XDestroyImage(image_);
        image_ = nullptr;
        return false;
    }
    return true;
}

void ScreenImage::Destroy() {
    if (!image_) return;
    if (shared_) {
        // The server may still be reading the segment, so wait before detaching it.
        Finish();
        XShmDetach(display_, &segment_);
        XSync(display_, False);
        shmdt(segment_.shmaddr);
        image_->data = nullptr;
        segment_ = XShmSegmentInfo{};
    }
    XDestroyImage(image_);
    image_ = nullptr;
    shared_ = false;
}

// `argb` points to row 0 of the whole picture, not to firstRow, and its rows are exactly `width`
// pixels apart. The row range must lie inside the image.
void ScreenImage::ConvertRows(const uint32_t* argb, int firstRow, int rowCount, const PixelFormat& format) {
    Finish();
    // True when the image's byte order differs from this machine's; the 16- and 32-bit cases then
    // swap each value by hand.
    const bool swap = image_->byte_order != (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    const int width = image_->width;
    for (int y = firstRow; y < firstRow + rowCount; y++) {
        const uint32_t* src = argb + static_cast<size_t>(y) * width;
        char* row = image_->data + static_cast<size_t>(y) * image_->bytes_per_line;
        switch (image_->bits_per_pixel) {
        case 32: {
            auto* out = reinterpret_cast<uint32_t*>(row);
            // The common visual: a plain loop the compiler turns into vector code, so that a whole
            // page reaches the screen in a fraction of a millisecond.
            if (format.sameLayout && !swap) {
                // The source alpha is dropped: with fixed bits 0xFF000000, 0x00123456 is stored as
                // 0xFF123456.
                const auto fixed = static_cast<uint32_t>(format.fixedBits);
                for (int x = 0; x < width; x++) out[x] = (src[x] & 0xFFFFFFu) | fixed;
                break;
            }
            for (int x = 0; x < width; x++) {
                auto v = static_cast<uint32_t>(format.Pixel(src[x]));
                out[x] = swap ? Swap32(v) : v;
            }
            break;
        }
        case 16: {
            auto* out = reinterpret_cast<uint16_t*>(row);
            for (int x = 0; x < width; x++) {
                auto v = static_cast<uint16_t>(format.Pixel(src[x]));
                out[x] = swap ? Swap16(v) : v;
            }
            break;
        }
        case 8: {
            auto* out = reinterpret_cast<uint8_t*>(row);
            // Single bytes have no order, so swap plays no part here.
            for (int x = 0; x < width; x++) out[x] = static_cast<uint8_t>(format.Pixel(src[x]));
            break;
        }
        default:
            // Slower, but XPutPixel handles other pixel sizes, such as packed 24-bit, and the byte
            // order itself.
            for (int x = 0; x < width; x++) XPutPixel(image_, x, y, format.Pixel(src[x]));
        }
    }
}

void ScreenImage::Put(Window window, GC gc, int x, int y, int width, int height) {
    // An exposed area clipped to the picture can come out empty or negative; cast to unsigned, a
    // negative size would become huge.
    if (!image_ || width <= 0 || height <= 0) return;
    if (shared_) {
        // False asks for no completion event, so pending_ records that only a later XSync can tell
        // when the server is done.
        XShmPutImage(display_, window, gc, image_, x, y, x, y, static_cast<unsigned>(width),
                     static_cast<unsigned>(height), False);
        pending_ = true;
    } else {
        // The pixels travel with the request, so the image may change straight after and nothing
        // is pending.
        XPutImage(display_, window, gc, image_, x, y, x, y, static_cast<unsigned>(width),
                  static_cast<unsigned>(height));
    }
}

void ScreenImage::Finish() {
    // One round trip covers all puts before it, so several can be sent and then finished together.
    if (pending_) XSync(display_, False);
    pending_ = false;
}
