/* SPDX-License-Identifier: GPL-3.0-or-later */
/* grottan-limit: the least any program can spend to show the game's picture.
 * One thread, one X connection: a 60 Hz clock from absolute-deadline sleeps,
 * and every retrace a full 320 x 240 palette look-up into shared memory, a
 * put into a pixmap and an XRender scale into the window, as the game's own
 * display path does. The palette turns a step every retrace, so each look-up
 * really has new colours to write. What the game costs beyond this is the
 * game's and its library's doing.
 *   grottan-limit [--retraces N] [--scale N]
 * GROTTAN_TICKLOG=path writes the same tick log as the game. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrender.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>

enum { W = 320, H = 240, LOG_MAX = 1 << 16 };
static const long long PERIOD_NS = 1000000000LL / 60;

static long long now_ns(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

static void sleep_until(long long ns) {
    struct timespec ts = {(time_t)(ns / 1000000000LL), (long)(ns % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, NULL) != 0) {
    }
}

static long long wakes[LOG_MAX], flushes[LOG_MAX];

int main(int argc, char **argv) {
    long retraces = 600;
    int k = 4;
    for (int i = 1; i < argc; ++i) {
        if (!strcmp(argv[i], "--retraces") && i + 1 < argc) retraces = atol(argv[++i]);
        else if (!strcmp(argv[i], "--scale") && i + 1 < argc) k = atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: grottan-limit [--retraces N] [--scale N]\n");
            return 2;
        }
    }
    if (k < 1) k = 1;
    Display *d = XOpenDisplay(NULL);
    if (!d) {
        fprintf(stderr, "grottan-limit: no display\n");
        return 1;
    }
    const int scr = DefaultScreen(d);
    Visual *vis = DefaultVisual(d, scr);
    const int depth = DefaultDepth(d, scr);
    Window win = XCreateSimpleWindow(d, RootWindow(d, scr), 0, 0, W * k, H * k, 0, 0, 0);
    XStoreName(d, win, "grottan-limit");
    XSelectInput(d, win, ExposureMask);
    XMapWindow(d, win);

    XShmSegmentInfo shm;
    XImage *img = XShmCreateImage(d, vis, depth, ZPixmap, NULL, &shm, W, H);
    shm.shmid = shmget(IPC_PRIVATE, (size_t)img->bytes_per_line * H, IPC_CREAT | 0600);
    shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
    shm.readOnly = False;
    XShmAttach(d, &shm);
    XSync(d, False);
    shmctl(shm.shmid, IPC_RMID, NULL);

    Pixmap pix = XCreatePixmap(d, win, W, H, depth);
    XRenderPictFormat *fmt = XRenderFindVisualFormat(d, vis);
    Picture src = XRenderCreatePicture(d, pix, fmt, 0, NULL);
    Picture dst = XRenderCreatePicture(d, win, fmt, 0, NULL);
    XTransform t = {{{XDoubleToFixed(1.0 / k), 0, 0}, {0, XDoubleToFixed(1.0 / k), 0}, {0, 0, XDoubleToFixed(1)}}};
    XRenderSetPictureTransform(d, src, &t);
    XRenderSetPictureFilter(d, src, FilterNearest, NULL, 0);
    GC gc = XCreateGC(d, pix, 0, NULL);
    const int completion = XShmGetEventBase(d) + ShmCompletion;

    /* An 8-bit picture like a cavern's: bands of sixteen colours. */
    static uint8_t frame[W * H];
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) frame[y * W + x] = (uint8_t)((x / 8 + y / 8 * 3) & 0xFF);
    uint32_t pal[256];

    const char *logpath = getenv("GROTTAN_TICKLOG");
    int logged = 0;
    const long long origin = now_ns();
    int pending = 0;
    for (long r = 1; r <= retraces; ++r) {
        sleep_until(origin + r * PERIOD_NS);
        if (logged < LOG_MAX) wakes[logged] = now_ns();
        while (XPending(d)) {
            XEvent ev;
            XNextEvent(d, &ev);
            if (ev.type == completion) pending = 0;
        }
        if (pending) {   /* the last put is not in yet: wait for it */
            XEvent ev;
            do XNextEvent(d, &ev);
            while (ev.type != completion);
            pending = 0;
        }
        for (int i = 0; i < 256; ++i) {
            const int c = (i + (int)r) & 0xFF;
            pal[i] = (uint32_t)((c * 3 & 0xFF) << 16 | (c * 5 & 0xFF) << 8 | (c * 7 & 0xFF));
        }
        for (int y = 0; y < H; ++y) {
            uint32_t *row = (uint32_t *)(img->data + (size_t)y * img->bytes_per_line);
            const uint8_t *in = frame + y * W;
            for (int x = 0; x < W; ++x) row[x] = pal[in[x]];
        }
        XShmPutImage(d, pix, gc, img, 0, 0, 0, 0, W, H, True);
        XRenderComposite(d, PictOpSrc, src, None, dst, 0, 0, 0, 0, 0, 0, W * k, H * k);
        XFlush(d);
        pending = 1;
        if (logged < LOG_MAX) {
            flushes[logged] = now_ns() - wakes[logged];
            ++logged;
        }
    }
    XShmDetach(d, &shm);
    XCloseDisplay(d);
    shmdt(shm.shmaddr);
    if (logpath) {
        FILE *f = fopen(logpath, "w");
        if (f) {
            for (int i = 0; i < logged; ++i) fprintf(f, "tick %lld\n", wakes[i]);
            for (int i = 0; i < logged; ++i) fprintf(f, "wake %lld\n", wakes[i]);
            for (int i = 0; i < logged; ++i) fprintf(f, "flush %lld\n", flushes[i]);
            fclose(f);
        }
    }
    return 0;
}
