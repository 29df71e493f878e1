// Times pointer moves to the frames they bring: moves the pointer through
// XTEST (as xdotool does) alternately between two screen points, and after
// each move waits for the first damage the X server reports on the window
// (its own drawing or a child's). Prints the median and the 10th and 90th
// percentiles in milliseconds, and, given a process id, the processor time
// of that process's main thread per move (from its schedstat). Moves come
// INTERVAL milliseconds apart after each frame (30 by default): a program
// that takes longer per move than that shows frames of earlier moves.
//
// Usage: frame_probe WINDOW X0 Y0 X1 Y1 MOVES [PID [INTERVAL]]
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// The thread's time on a processor in nanoseconds; -1 when unknown.
static long long ThreadCpu(long pid) {
    char path[64];
    snprintf(path, sizeof path, "/proc/%ld/task/%ld/schedstat", pid, pid);
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    long long ns = -1;
    if (fscanf(f, "%lld", &ns) != 1) ns = -1;
    fclose(f);
    return ns;
}

// Waits up to fLimit seconds for a damage event; true when one came.
static int WaitDamage(Display* d, int nDamageEvent, double fLimit) {
    const double fEnd = Now() + fLimit;
    for (;;) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
            if (e.type == nDamageEvent + XDamageNotify) return 1;
        }
        const double fLeft = fEnd - Now();
        if (fLeft <= 0) return 0;
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, (int)(fLeft * 1000) + 1);
    }
}

static void Drain(Display* d, double fSeconds) {
    const double fEnd = Now() + fSeconds;
    while (Now() < fEnd) {
        while (XPending(d)) {
            XEvent e;
            XNextEvent(d, &e);
        }
        struct pollfd p = {ConnectionNumber(d), POLLIN, 0};
        poll(&p, 1, 2);
    }
}

static int Compare(const void* a, const void* b) {
    const double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

int main(int argc, char** argv) {
    if (argc < 7) {
        fprintf(stderr, "usage: frame_probe WINDOW X0 Y0 X1 Y1 MOVES [PID [INTERVAL]]\n");
        return 2;
    }
    const Window w = (Window)strtoul(argv[1], NULL, 0);
    const int x[2] = {atoi(argv[2]), atoi(argv[4])}, y[2] = {atoi(argv[3]), atoi(argv[5])};
    const int n = atoi(argv[6]);
    const long pid = argc > 7 ? atol(argv[7]) : 0;
    const double fInterval = argc > 8 ? atof(argv[8]) / 1000 : 0.03;
    Display* d = XOpenDisplay(NULL);
    int nEvent = 0, nError = 0;
    if (!d || n <= 0 || !XDamageQueryExtension(d, &nEvent, &nError)) {
        fprintf(stderr, "frame_probe: no display, no moves or no DAMAGE extension\n");
        return 1;
    }
    Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
    double* lat = calloc((size_t)n, sizeof *lat);
    int nGot = 0, nMissed = 0;
    // Two moves to settle the window on the first point.
    for (int k = 0; k < 2; ++k) {
        XTestFakeMotionEvent(d, -1, x[k % 2], y[k % 2], CurrentTime);
        XFlush(d);
        Drain(d, 0.2);
    }
    const long long nCpu0 = pid ? ThreadCpu(pid) : -1;
    for (int i = 0; i < n; ++i) {
        XDamageSubtract(d, damage, None, None);
        Drain(d, 0);
        const int k = i % 2;
        const double t0 = Now();
        XTestFakeMotionEvent(d, -1, x[k], y[k], CurrentTime);
        XFlush(d);
        if (WaitDamage(d, nEvent, 1.0))
            lat[nGot++] = (Now() - t0) * 1000;
        else
            ++nMissed;
        // Let the frame finish before the next move (about 30 moves a
        // second by default, as a hand moves the mouse slowly over a chart).
        Drain(d, fInterval);
        XDamageSubtract(d, damage, None, None);
    }
    const long long nCpu1 = pid ? ThreadCpu(pid) : -1;
    qsort(lat, (size_t)nGot, sizeof *lat, Compare);
    if (nGot > 0)
        printf("moves %d framed %d missed %d  move->frame ms: median %.2f p10 %.2f p90 %.2f\n", n,
               nGot, nMissed, lat[nGot / 2], lat[nGot / 10], lat[nGot * 9 / 10]);
    else
        printf("moves %d framed 0 missed %d\n", n, nMissed);
    if (nCpu0 >= 0 && nCpu1 >= 0)
        printf("main thread cpu per move: %.2f ms\n", (nCpu1 - nCpu0) / 1e6 / n);
    free(lat);
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    return nMissed == n;
}
