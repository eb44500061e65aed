// SDL2 back end: video start-up with honest failure when there is no usable
// display (X11 first, Wayland when announced and able to serve), and where
// the pointer is.
#include "sdl2.h"

#include <dlfcn.h>
#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The few calls of libwayland-client that looking for a seat needs, loaded as
// SDL loads them, so that the layer needs neither Wayland headers nor a link.
struct wl_proxy;
struct wl_interface;
struct RegistryListener {
    void (*global)(void* data, wl_proxy* registry, uint32_t name, const char* interface, uint32_t version);
    void (*globalRemove)(void* data, wl_proxy* registry, uint32_t name);
};

void NoteSeat(void* data, wl_proxy*, uint32_t, const char* interface, uint32_t)
{
    if (std::strcmp(interface, "wl_seat") == 0)
        *static_cast<bool*>(data) = true;
}

void IgnoreRemoval(void*, wl_proxy*, uint32_t) {}

// SDL 2.26 crashes inside SDL_Init on a Wayland compositor that announces no
// seat (weston's headless backend is one). True only when the compositor
// answered and has none; one that cannot be reached is left for SDL to report.
bool WaylandOffersNoSeat()
{
    // A socket handed over in WAYLAND_SOCKET can be connected to only once: SDL's.
    if (std::getenv("WAYLAND_SOCKET"))
        return false;
    // Without a runtime folder only an absolute socket path can be reached;
    // libwayland's complaint about the folder is SDL's to print, once.
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!std::getenv("XDG_RUNTIME_DIR") && !(name && name[0] == '/'))
        return false;
    void* library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    typedef wl_proxy* (*ConnectProc)(const char*);
    typedef int (*RoundtripProc)(wl_proxy*);
    typedef void (*ProxyProc)(wl_proxy*);
    typedef wl_proxy* (*MarshalProc)(wl_proxy*, uint32_t, const wl_interface*, ...);
    typedef int (*AddListenerProc)(wl_proxy*, void (**)(void), void*);
    ConnectProc connect = reinterpret_cast<ConnectProc>(dlsym(library, "wl_display_connect"));
    RoundtripProc roundtrip = reinterpret_cast<RoundtripProc>(dlsym(library, "wl_display_roundtrip"));
    ProxyProc disconnect = reinterpret_cast<ProxyProc>(dlsym(library, "wl_display_disconnect"));
    ProxyProc destroy = reinterpret_cast<ProxyProc>(dlsym(library, "wl_proxy_destroy"));
    MarshalProc marshal = reinterpret_cast<MarshalProc>(dlsym(library, "wl_proxy_marshal_constructor"));
    AddListenerProc addListener = reinterpret_cast<AddListenerProc>(dlsym(library, "wl_proxy_add_listener"));
    const wl_interface* registryInterface = static_cast<const wl_interface*>(dlsym(library, "wl_registry_interface"));
    bool noSeat = false;
    wl_proxy* display = nullptr;
    if (connect && roundtrip && disconnect && destroy && marshal && addListener && registryInterface)
        display = connect(nullptr);
    if (display) {
        static RegistryListener listener = {NoteSeat, IgnoreRemoval};
        void (**implementation)(void) = reinterpret_cast<void (**)(void)>(&listener);
        bool seat = false;
        // Request 1 of wl_display is get_registry; the null stands for its new object.
        wl_proxy* registry = marshal(display, 1, registryInterface, nullptr);
        const bool answered = registry && addListener(registry, implementation, &seat) == 0 && roundtrip(display) >= 0;
        noSeat = answered && !seat;
        if (registry)
            destroy(registry);
        disconnect(display);
    }
    dlclose(library);
    return noSeat;
}

// One line that says what to do; SDL's reason in brackets when it gave one.
void SayNoDisplay(bool seatless)
{
    const char* reason = SDL_GetError();
    const char* what = seatless ? "the Wayland compositor offers no seat (keyboard or pointer), which SDL needs: set "
                                  "DISPLAY, use a compositor with a seat, or run under xvfb-run"
                                : "no display: set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run";
    if (reason && *reason)
        std::fprintf(stderr, "%s: %s (%s)\n", layer::NativeProgramName(), what, reason);
    else
        std::fprintf(stderr, "%s: %s\n", layer::NativeProgramName(), what);
}

} // namespace

namespace layer {

bool NativeStartVideo()
{
    // With no display SDL would quietly fall back to its off-screen driver and
    // the program would run with no window at all; ask only for real ones.
    // Wayland only when it is announced: libwayland prints its own complaint
    // about XDG_RUNTIME_DIR when asked to connect without one.
    // With both announced (a Wayland desktop with XWayland) X11 comes first,
    // as in SDL's own order. Measured under weston with llvmpipe: the same
    // stencil bits and frame rate either way, frames more evenly spaced through
    // XWayland, and an X11 window always gets the compositor's title bar and
    // close button, while a Wayland one has them only if a libdecor plugin is
    // installed; the demo takes no input, so without one it cannot be closed.
    // Wayland still serves when the X server cannot be reached, and
    // SDL_VIDEODRIVER=wayland asks for it. Never on a compositor without a
    // seat: there SDL would crash.
    const char* userDrivers = std::getenv("SDL_VIDEODRIVER");
    const bool announced = std::getenv("WAYLAND_DISPLAY") || std::getenv("WAYLAND_SOCKET");
    const bool wanted = userDrivers ? std::strstr(userDrivers, "wayland") != nullptr : announced;
    const bool seatless = wanted && WaylandOffersNoSeat();
    if (userDrivers && seatless) {
        SDL_ClearError();
        SayNoDisplay(true);
        return false;
    }
    if (!userDrivers)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, announced && !seatless ? "x11,wayland" : "x11");
    // A close is WM_CLOSE for the program to decide on, not a quit of SDL's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Ctrl+C and SIGTERM end the process the ordinary way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SayNoDisplay(seatless);
        return false;
    }
    return true;
}

const char* NativeError()
{
    return SDL_GetError();
}

// The file name the program was started by, without its folder (the C
// library's own copy of argv[0]).
const char* NativeProgramName()
{
    return program_invocation_short_name;
}

bool NativeCursorPos(POINT* point)
{
    // Only X tells where the pointer is on the screen; Wayland keeps that to
    // the compositor (SDL would answer in a window's coordinates).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0)
        return false;
    int x = 0, y = 0;
    SDL_GetGlobalMouseState(&x, &y);
    *point = POINT{x, y};
    return true;
}

} // namespace layer
