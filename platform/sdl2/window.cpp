// SDL2 back end: the SDL window behind a window record. SDL places the client
// area where Windows places the outer rectangle, so the core's frame insets
// convert; a sizing frame makes the window resizable, a window without a
// caption borderless. GL attributes are set just before the window is made:
// SDL reads them only then (the X visual is fixed inside SDL_CreateWindow).
// Captions are the layer's code page, SDL's UTF-8.
#include "sdl2.h"

#include <cstring>

namespace {

using namespace layer;

// The sizing frame is tested first, so a resizable window without a caption is not made
// borderless. WS_CAPTION is two bits, one of them WS_BORDER, hence the comparison with the whole
// mask: a window with only WS_BORDER has no caption and becomes borderless.
Uint32 SdlFlagsOf(const WindowRecord& window)
{
    // Made hidden so that a full-screen window has its display mode before it appears;
    // NativeCreateWindow shows it at the end if the record is visible.
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (window.style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    else if ((window.style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    return flags;
}

void SetGLAttributes(const PIXELFORMATDESCRIPTOR& pfd)
{
    // SDL keeps these attributes for the whole process, so without the reset a window could
    // inherit settings made for an earlier one.
    SDL_GL_ResetAttributes();
    int red = 8, green = 8, blue = 8;
    // 16 bits split as 5+6+5 and 15 as 5+5+5; any other depth, 24 and 32 included, asks for 8 bits
    // a channel.
    if (pfd.cColorBits == 16) {
        red = 5, green = 6, blue = 5;
    } else if (pfd.cColorBits == 15) {
        red = 5, green = 5, blue = 5;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, pfd.cAlphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, pfd.cDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, pfd.cStencilBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, pfd.cAccumRedBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, pfd.cAccumGreenBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, pfd.cAccumBlueBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, pfd.cAccumAlphaBits);
    // Written even when 0, because SDL's default is a double-buffered window.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_STEREO, (pfd.dwFlags & PFD_STEREO) ? 1 : 0);
}

} // namespace

namespace layer {

SDL_Window* g_sdlWindows[kMaxWindows];

int SlotOfSdlWindowId(Uint32 id)
{
    // SDL uses 0 for "no window", so it must not match a slot.
    if (id == 0)
        return -1;
    for (int slot = 0; slot < kMaxWindows; ++slot) {
        if (g_layer.windows[slot].used && g_sdlWindows[slot] && SDL_GetWindowID(g_sdlWindows[slot]) == id)
            return slot;
    }
    return -1;
}

bool NativeCreateWindow(int slot, const PIXELFORMATDESCRIPTOR* format)
{
    const WindowRecord& window = g_layer.windows[slot];
    if (format)
        SetGLAttributes(*format);
    Uint32 flags = SdlFlagsOf(window) | (format ? SDL_WINDOW_OPENGL : 0);
    bool fullscreen = g_layer.modeInForce && (window.style & WS_POPUP);
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN;
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    char title[kMaxTitle * 2];
    CodePageToText(window.title, title, int(sizeof title));
    SDL_Window* sdlWindow = SDL_CreateWindow(
        title, window.outer.left + insets.left, window.outer.top + insets.top,
        window.clientWidth > 0 ? window.clientWidth : 1, window.clientHeight > 0 ? window.clientHeight : 1, flags);
    if (!sdlWindow)
        return false;
    if (fullscreen) {
        SDL_DisplayMode mode = {SDL_PIXELFORMAT_UNKNOWN, g_layer.mode.width, g_layer.mode.height, g_layer.mode.refresh,
                                nullptr};
        SDL_SetWindowDisplayMode(sdlWindow, &mode);
    }
    g_sdlWindows[slot] = sdlWindow;
    MarkPumpDue();
    if (window.visible) {
        SDL_ShowWindow(sdlWindow);
        AskedForFocus(slot);
    }
    return true;
}

void NativeDestroyWindow(int slot)
{
    SDL_DestroyWindow(g_sdlWindows[slot]);
    // Cleared so that the slot search and NativeLeaveFullscreen skip this slot instead of using a
    // destroyed window.
    g_sdlWindows[slot] = nullptr;
    MarkPumpDue();
}

void NativeShowWindow(int slot, bool show)
{
    if (show) {
        SDL_ShowWindow(g_sdlWindows[slot]);
        // Shown, a window takes the focus (a window manager may decide otherwise).
        AskedForFocus(slot);
    } else
        SDL_HideWindow(g_sdlWindows[slot]);
    MarkPumpDue();
}

void NativeRaiseWindow(int slot)
{
    SDL_RaiseWindow(g_sdlWindows[slot]);
    // SetForegroundWindow gives the keyboard focus too. Without a window
    // manager nothing would move it; X lets a client do so (Wayland does not:
    // SDL refuses, and the compositor decides).
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        SDL_SetWindowInputFocus(g_sdlWindows[slot]);
    AskedForFocus(slot);
    MarkPumpDue();
}

void NativeMinimizeWindow(int slot)
{
    SDL_MinimizeWindow(g_sdlWindows[slot]);
    MarkPumpDue();
}

void NativeRestoreWindow(int slot)
{
    SDL_RestoreWindow(g_sdlWindows[slot]);
    MarkPumpDue();
}

void NativeMaximizeWindow(int slot)
{
    SDL_MaximizeWindow(g_sdlWindows[slot]);
    MarkPumpDue();
}

void NativeSetTitle(int slot, const char* title)
{
    char text[kMaxTitle * 2];
    CodePageToText(title, text, int(sizeof text));
    SDL_SetWindowTitle(g_sdlWindows[slot], text);
    MarkPumpDue();
}

void NativeCapture(int slot, bool capture)
{
    // SDL captures for the window under the pointer, which is where a drag
    // that asks for capture begins; X keeps a drag's events for its window anyway.
    (void)slot;
    SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE);
    MarkPumpDue();
}

} // namespace layer
