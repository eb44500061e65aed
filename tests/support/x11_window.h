// Finding a program's top-level window by caption and asking it to close the
// way a window manager does (WM_DELETE_WINDOW). Include after GoogleTest:
// Xlib's macros (None, Bool, Status) would break its headers.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

// Other tests' windows come and go while the tree is walked; call once per
// connection so a vanished window is no reason to end the test process.
void IgnoreXErrors();

// The first window below parent with this caption (and, when pid > 0, whose
// _NET_WM_PID is pid), or 0.
Window FindWindowByCaption(Display* display, Window parent, const char* caption, pid_t pid = 0);

// The close box's request as the window system sends it.
void SendDeleteWindow(Display* display, Window window);
