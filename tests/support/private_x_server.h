// An Xvfb of a test's own, on a display number the server picks itself, so
// that other tests' windows (and other Xvfbs on the machine) cannot interfere.
// Ended with the object; does not start a window manager. Include after
// GoogleTest: Xlib's macros would break its headers.
#pragma once

#include "child_process.h"

#include <X11/Xlib.h>

#include <string>

class PrivateXServer {
public:
    // Waits until the server accepts clients; false when it did not start.
    bool Start(const std::string& screen = "1280x1024x24");
    // ":N"
    const std::string& Name() const { return m_name; }
    // A connection on which a window that vanishes mid-walk is no error: SDL
    // makes and destroys a small probe window of its own while it starts GL.
    Display* Connect() const;

private:
    ChildProcess m_server;
    std::string m_name;
};
