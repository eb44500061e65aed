// A real Wayland compositor for one test: weston with its X11 backend (which,
// unlike the headless one, has a seat) in a private Xvfb, with a private
// XDG_RUNTIME_DIR. Everything is stopped and removed with the object.
// Include after GoogleTest: Xlib's macros would break its headers.
#pragma once

#include "child_process.h"
#include "private_x_server.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

class WestonSession {
public:
    WestonSession() = default;
    WestonSession(const WestonSession&) = delete;
    WestonSession& operator=(const WestonSession&) = delete;

    // Starts the Xvfb and weston and waits for weston's socket; on failure
    // says why in *error. A headless weston needs no Xvfb, and has no seat.
    bool Start(std::string* error, bool headless = false);
    // The Xvfb whose one window is weston's 1280 x 1024 output (not headless).
    const std::string& HostDisplay() const { return m_host.Name(); }
    // What a client needs to reach this compositor and nothing else: the
    // socket, the runtime folder, and DISPLAY removed.
    std::vector<std::string> WaylandOnly() const;
    std::string Log() const;

private:
    // Removed with everything in it once weston (declared after it) has ended.
    struct Folder {
        ~Folder();
        std::string path;
    };
    PrivateXServer m_host;
    Folder m_runtimeDir;
    ChildProcess m_weston;
    std::string m_socket;
};

// A left click at (x, y) of weston's output, through XTest on the host display.
// weston's X11 backend turns host pointer motion into relative motion, so the
// pointer is first pushed into the output's top-left corner.
void ClickOnOutput(Display* host, int x, int y);
