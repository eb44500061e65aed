// What the outside world does to the probe's window in the trace comparison:
// resize its client area as a window manager would, or ask it to close
// (WM_DELETE_WINDOW). Relies on Xlib and the tests' Xlib helpers; finds the
// window by caption, so it works the same on an SDL window and on one that
// Wine framed itself.
// usage: trace_xwindow resize CAPTION WIDTH HEIGHT | close CAPTION
#include "x11_window.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// The client area: the largest mapped child when the program draws its own
// frame around one (Wine without a window manager), else the window itself.
void ClientSize(Display* display, Window window, int* width, int* height)
{
    Window root, up, *children = nullptr;
    unsigned count = 0;
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    *width = attributes.width;
    *height = attributes.height;
    long best = 0;
    if (XQueryTree(display, window, &root, &up, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable &&
                long(attributes.width) * attributes.height > best) {
                best = long(attributes.width) * attributes.height;
                *width = attributes.width;
                *height = attributes.height;
            }
        }
        if (children)
            XFree(children);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bool resize = argc == 5 && std::strcmp(argv[1], "resize") == 0;
    bool close = argc == 3 && std::strcmp(argv[1], "close") == 0;
    Display* display = XOpenDisplay(nullptr);
    if (!display || (!resize && !close)) {
        std::fprintf(stderr, "usage: trace_xwindow resize CAPTION WIDTH HEIGHT | close CAPTION\n");
        return 2;
    }
    IgnoreXErrors();
    Window window = 0;
    for (int attempt = 0; attempt < 100 && !window; ++attempt) {
        window = FindWindowByCaption(display, DefaultRootWindow(display), argv[2]);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!window) {
        std::fprintf(stderr, "trace_xwindow: no window \"%s\"\n", argv[2]);
        return 1;
    }
    if (resize) {
        XWindowAttributes outer;
        XGetWindowAttributes(display, window, &outer);
        int clientWidth = 0, clientHeight = 0;
        ClientSize(display, window, &clientWidth, &clientHeight);
        unsigned width = unsigned(std::atoi(argv[3]) + outer.width - clientWidth);
        unsigned height = unsigned(std::atoi(argv[4]) + outer.height - clientHeight);
        XResizeWindow(display, window, width, height);
    } else {
        SendDeleteWindow(display, window);
    }
    XSync(display, False);
    XCloseDisplay(display);
    return 0;
}
