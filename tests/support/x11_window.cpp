// Xlib helpers for the tests that drive the real demo program from outside.
#include "x11_window.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

namespace {

// Xlib ignores a handler's return value. Returning at all is what matters, since the default
// handler ends the process, and the failed call then reports failure to its caller.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// Gives -1 when the property is missing or malformed, which matches no pid above 0.
long WindowPid(Display* display, Window window)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    // Xlib hands back format 32 items as C longs, even where long has 64 bits, hence the cast to
    // long below.
    if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

} // namespace

// Xlib keeps one error handler for the whole process, not one per display.
void IgnoreXErrors()
{
    XSetErrorHandler(IgnoreXError);
}

// Depth first: each child is tested before its own descendants, and parent itself is not tested.
Window FindWindowByCaption(Display* display, Window parent, const char* caption, pid_t pid)
{
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // A window that vanished since it was listed fails here and counts as a branch without a
    // match.
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        // WM_NAME as its bytes, whatever its encoding: SDL names some windows
        // (its message boxes) in UTF-8, which XFetchName does not read.
        XTextProperty name = {};
        if (XGetWMName(display, children[i], &name) && name.value) {
            // Equal lengths are required first, so "Demo" does not match "Demo 2" and memcmp stays
            // within the value.
            const std::size_t length = std::strlen(caption);
            if (name.format == 8 && name.nitems == length && std::memcmp(name.value, caption, length) == 0 &&
                (pid <= 0 || WindowPid(display, children[i]) == pid))
                found = children[i];
            XFree(name.value);
        }
        if (!found)
            found = FindWindowByCaption(display, children[i], caption, pid);
    }
    if (children)
        XFree(children);
    return found;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server sends the event to the client that created the window.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}
