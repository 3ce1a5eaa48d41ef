// SPDX-License-Identifier: GPL-3.0-or-later
// The picture magnified by the X server. The game's 320 x 240 frame goes to
// the server at its own size, already in the window's colours, and the
// server scales it into Allegro's window with XRender. A new palette then
// costs 76,800 look-ups on our side instead of Allegro recolouring every
// pixel of a window sixteen times larger, and a frame of play sends only its
// small changed rectangles.
//
// It talks to the server over a connection of its own and draws into the
// window Allegro made, found by a title given to it for the search; Allegro's
// own painting of the window is turned off meanwhile (its hook below), so an
// exposure is answered here by putting the whole picture back. Where the
// server has no XRender or the window no true-colour visual, xv_open says no
// and the display keeps Allegro's own path.
//
// Kept apart from the files that include <allegro.h>, whose names clash
// with Xlib's.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include "platform/allegro/allegro_backend.h"
#include "platform/allegro/xfind.h"

extern "C" {
// Allegro 4.4 puts its picture on the window through this hook: after a
// blit to the screen, on a palette change and on an exposure; and
// _xwin_flush_buffers synchronises its connection with the server. Both are
// exported, though no installed header declares them.
extern void (*_xwin_window_redrawer)(int x, int y, int w, int h);
void _xwin_flush_buffers(void);
}

namespace {
Display *dpy = nullptr;
Window win = 0;
Pixmap pixmap = 0;        // the frame at the game's size, in the window's format
Picture src_pic = 0, win_pic = 0;
GC gc = nullptr;
XImage *image = nullptr;  // client copy of the pixmap, written row by row
unsigned *pixels = nullptr;
// The client copy in memory shared with the server, where it can: the
// changed rectangles then reach the pixmap without going through the
// socket. Before it is written again the server has taken what was sent:
// the last put before each sync reports its completion (the server takes
// requests in order, so the earlier ones are done by then), which has
// nearly always come by the next frame, so the frame seldom waits for the
// server. One report a frame instead of one a rectangle: reading each costs
// the next key sample more than the rest of the put. A put is held back
// until the next one or the sync, so that the last is known when it goes.
XShmSegmentInfo shm = {};
bool shared = false, request_failed = false;
int shm_completion = 0;   // the event type of a finished put
int shm_pending = 0;      // syncs whose last put's completion has not been seen
int shm_batch = 0;        // 1 once this sync's reported put is sent
struct HeldPut {
    int x, y, w, h;
    bool any;
} held = {};
int pic_w = 0, pic_h = 0, scale = 1, off_x = 0, off_y = 0, win_w = 0, win_h = 0;
unsigned rshift = 0, gshift = 0, bshift = 0;
unsigned colour[256];     // each palette entry as a pixel of the window

void (*allegro_redrawer)(int, int, int, int) = nullptr;
std::atomic<bool> exposed{false};
// Retraces after the window was opened, resized or moved during which the
// whole window is painted again at every sync: an exposure Allegro's input
// thread took before our hook was in may still be painted by Allegro (in its
// own black) after our first picture, as a window moved onto a monitor gets.
int settle_syncs = 0;
const int SETTLE_SYNCS = 30;

// Called on Allegro's input thread, under its lock: nothing but a note for
// the main thread, which owns the connection.
void note_exposure(int, int, int, int) { exposed.store(true, std::memory_order_relaxed); }

unsigned shift_of(unsigned long mask) {
    unsigned s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// The top 8 bits of each mask take the colour: 8-bit components only.
bool masks_are_8_bits(const Visual *v) {
    auto eight = [](unsigned long m) {
        while (m && !(m & 1)) m >>= 1;
        return m == 0xff;
    };
    return eight(v->red_mask) && eight(v->green_mask) && eight(v->blue_mask);
}

bool viewable(Window w, XWindowAttributes *a) {
    return w && XGetWindowAttributes(dpy, w, a) && a->map_state == IsViewable;
}

// Allegro draws into a child of its titled window that covers it wholly; in
// full screen it moves that same child into a window of its own, untitled,
// so the child found in a window is remembered for then.
Window drawing_child = 0;

Window drawn_into(Window titled) {
    XWindowAttributes outer, a;
    if (viewable(titled, &outer)) {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        Window cover = 0;
        if (XQueryTree(dpy, titled, &root, &parent, &kids, &n)) {
            for (unsigned i = n; i-- > 0 && !cover;)
                if (viewable(kids[i], &a) && a.x == 0 && a.y == 0 && a.width == outer.width &&
                    a.height == outer.height)
                    cover = kids[i];
            if (kids) XFree(kids);
        }
        if (cover) drawing_child = cover;
        return cover;
    }
    return viewable(drawing_child, &a) ? drawing_child : 0;
}

// A request of ours that fails (the window gone, say) must not end the
// program as Xlib's default handler would; the next exposure or mode set
// puts the picture back. Errors on Allegro's connection go on as before.
int (*earlier_handler)(Display *, XErrorEvent *) = nullptr;
int on_error(Display *d, XErrorEvent *e) {
    if (d == dpy) {
        request_failed = true;
        return 0;
    }
    return earlier_handler ? earlier_handler(d, e) : 0;
}

// The image in shared memory; false (and nothing kept) where the server
// cannot reach this process's memory, a display over the network say.
bool share_image(Visual *visual, int depth, int w, int h) {
    if (!XShmQueryExtension(dpy)) return false;
    image = XShmCreateImage(dpy, visual, depth, ZPixmap, nullptr, &shm, w, h);
    if (!image) return false;
    shm.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * h, IPC_CREAT | 0600);
    void *at = shm.shmid < 0 ? reinterpret_cast<void *>(-1) : shmat(shm.shmid, nullptr, 0);
    if (at != reinterpret_cast<void *>(-1)) {
        shm.shmaddr = image->data = static_cast<char *>(at);
        shm.readOnly = False;
        request_failed = false;
        XShmAttach(dpy, &shm);
        XSync(dpy, False);
    }
    if (shm.shmid >= 0) shmctl(shm.shmid, IPC_RMID, nullptr);   // gone once both let go
    if (at == reinterpret_cast<void *>(-1) || request_failed || image->bits_per_pixel != 32 ||
        image->bytes_per_line != w * 4) {
        if (at != reinterpret_cast<void *>(-1)) {
            if (!request_failed) XShmDetach(dpy, &shm);
            XSync(dpy, False);
            shmdt(at);
        }
        image->data = nullptr;
        XDestroyImage(image);
        image = nullptr;
        shm = {};
        return false;
    }
    shm_completion = XShmGetEventBase(dpy) + ShmCompletion;
    pixels = reinterpret_cast<unsigned *>(image->data);
    std::memset(pixels, 0, static_cast<size_t>(w) * h * 4);
    return true;
}

// Every drawing request ends in a composite: the sync sends only when one
// was made. An empty flush would still read the connection, a system call a
// key sample for nothing; the completions are read where they are waited for.
bool unsent = false;

void composite(int x, int y, int w, int h) {
    unsent = true;
    XRenderComposite(dpy, PictOpSrc, src_pic, None, win_pic, x * scale, y * scale, 0, 0, off_x + x * scale,
                     off_y + y * scale, w * scale, h * scale);
}

// The held rectangle to the pixmap and on to the window; `last` asks the
// server to say when it has read the shared copy.
void send_held(bool last) {
    if (!held.any) return;
    held.any = false;
    XShmPutImage(dpy, pixmap, gc, image, held.x, held.y, held.x, held.y, held.w, held.h, last ? True : False);
    if (last) shm_batch = 1;
    composite(held.x, held.y, held.w, held.h);
}
}  // namespace

bool xv_active() { return dpy && win_pic; }

void xv_close() {
    if (allegro_redrawer) _xwin_window_redrawer = allegro_redrawer;
    allegro_redrawer = nullptr;
    if (!dpy) return;
    if (win_pic) XRenderFreePicture(dpy, win_pic);
    if (src_pic) XRenderFreePicture(dpy, src_pic);
    if (gc) XFreeGC(dpy, gc);
    if (pixmap) XFreePixmap(dpy, pixmap);
    if (shared) {
        XShmDetach(dpy, &shm);
        XSync(dpy, False);
        shmdt(shm.shmaddr);
    } else {
        std::free(pixels);
    }
    if (image) {
        image->data = nullptr;   // freed or detached above
        XDestroyImage(image);
    }
    XCloseDisplay(dpy);
    dpy = nullptr;
    win = pixmap = src_pic = win_pic = 0;
    gc = nullptr;
    image = nullptr;
    pixels = nullptr;
    shm = {};
    shared = false;
    shm_pending = shm_batch = 0;
    held = {};
    unsent = false;
}

bool xv_open(const char *title, int w, int h, int k, int x, int y) {
    xv_close();
    _xwin_flush_buffers();   // the window's new title is on the server now
    dpy = XOpenDisplay(nullptr);
    if (!dpy) return false;
    if (!earlier_handler) earlier_handler = XSetErrorHandler(on_error);
    int ev = 0, err = 0;
    if (!XRenderQueryExtension(dpy, &ev, &err)) {
        xv_close();
        return false;
    }
    win = drawn_into(xw_find_titled(dpy, DefaultRootWindow(dpy), title));
    XWindowAttributes wa;
    if (!win || !XGetWindowAttributes(dpy, win, &wa) || wa.visual->c_class != TrueColor ||
        !masks_are_8_bits(wa.visual) || wa.width < x + w * k || wa.height < y + h * k) {
        xv_close();
        return false;
    }
    XRenderPictFormat *fmt = XRenderFindVisualFormat(dpy, wa.visual);
    if (!fmt) {
        xv_close();
        return false;
    }
    shared = share_image(wa.visual, wa.depth, w, h);
    if (!shared) {
        pixels = static_cast<unsigned *>(std::calloc(static_cast<size_t>(w) * h, sizeof *pixels));
        if (pixels)
            image = XCreateImage(dpy, wa.visual, wa.depth, ZPixmap, 0, reinterpret_cast<char *>(pixels), w, h,
                                 32, w * 4);
        if (!image || image->bits_per_pixel != 32) {
            xv_close();
            return false;
        }
    }
    image->byte_order = LSBFirst;   // the pixels are written as native 32-bit words
    image->bitmap_bit_order = LSBFirst;
    pixmap = XCreatePixmap(dpy, win, w, h, wa.depth);
    gc = XCreateGC(dpy, pixmap, 0, nullptr);
    src_pic = XRenderCreatePicture(dpy, pixmap, fmt, 0, nullptr);
    win_pic = XRenderCreatePicture(dpy, win, fmt, 0, nullptr);
    // Destination pixel (X, Y) samples the source at (X / k, Y / k): every
    // game pixel a k x k square, as Allegro's own magnified copy had it.
    XTransform t = {{{XDoubleToFixed(1.0 / k), 0, 0}, {0, XDoubleToFixed(1.0 / k), 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(dpy, src_pic, &t);
    XRenderSetPictureFilter(dpy, src_pic, FilterNearest, nullptr, 0);
    rshift = shift_of(wa.visual->red_mask);
    gshift = shift_of(wa.visual->green_mask);
    bshift = shift_of(wa.visual->blue_mask);
    pic_w = w;
    pic_h = h;
    scale = k;
    off_x = x;
    off_y = y;
    win_w = wa.width;
    win_h = wa.height;
    allegro_redrawer = _xwin_window_redrawer;
    _xwin_window_redrawer = note_exposure;
    exposed = true;   // the first flush paints the borders and the picture
    settle_syncs = SETTLE_SYNCS;
    return true;
}

// Each 6-bit component c shows as (c << 2) | (c >> 4), as it did through
// Allegro.
void xv_set_palette(const unsigned char *pal) {
    for (int i = 0; i < 256; ++i) {
        auto eight = [](unsigned char c) { return static_cast<unsigned>((c << 2) | (c >> 4)); };
        const unsigned p = eight(pal[3 * i]) << rshift | eight(pal[3 * i + 1]) << gshift | eight(pal[3 * i + 2])
                                                                                           << bshift;
        colour[i] = p;
    }
}

// Columns x0..x1-1 of rows top..bottom of an 8-bit picture (pitch bytes a
// row, the game's size) to the window.
void xv_put(const unsigned char *src, int pitch, int x0, int x1, int top, int bottom) {
    if (!xv_active() || x0 >= x1 || top > bottom) return;
    if (shm_pending > 0) {   // the server still reading the shared copy would see this frame's pixels
        XEvent e;
        while (shm_pending > 0 && XCheckTypedEvent(dpy, shm_completion, &e)) --shm_pending;
        if (shm_pending > 0) {   // not all in yet (or one lost to an error): wait for the server
            XSync(dpy, False);
            while (XCheckTypedEvent(dpy, shm_completion, &e)) {
            }
            shm_pending = shm_batch = 0;
        }
    }
    for (int y = top; y <= bottom; ++y) {
        const unsigned char *s = src + static_cast<size_t>(y) * pitch;
        unsigned *d = pixels + static_cast<size_t>(y) * pic_w;
        for (int x = x0; x < x1; ++x) d[x] = colour[s[x]];
    }
    if (shared) {
        send_held(false);
        held = {x0, top, x1 - x0, bottom - top + 1, true};
        return;
    }
    XPutImage(dpy, pixmap, gc, image, x0, top, x0, top, x1 - x0, bottom - top + 1);
    composite(x0, top, x1 - x0, bottom - top + 1);
}

// Once a key sample: after an exposure the borders and the whole picture go
// back; whatever was sent this retrace leaves for the server.
void xv_sync() {
    if (!xv_active()) return;
    send_held(true);
    const bool settling = settle_syncs > 0;
    if (settling) --settle_syncs;
    if (exposed.exchange(false, std::memory_order_relaxed) || settling) {
        const XRenderColor black = {0, 0, 0, 0xffff};
        const int pw = pic_w * scale, ph = pic_h * scale;
        XRenderFillRectangle(dpy, PictOpSrc, win_pic, &black, 0, 0, win_w, off_y);
        XRenderFillRectangle(dpy, PictOpSrc, win_pic, &black, 0, off_y + ph, win_w, win_h - off_y - ph);
        XRenderFillRectangle(dpy, PictOpSrc, win_pic, &black, 0, off_y, off_x, ph);
        XRenderFillRectangle(dpy, PictOpSrc, win_pic, &black, off_x + pw, off_y, win_w - off_x - pw, ph);
        composite(0, 0, pic_w, pic_h);
    }
    if (unsent) XFlush(dpy);
    unsent = false;
    shm_pending += shm_batch;
    shm_batch = 0;
}
