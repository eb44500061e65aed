// Core of the SDL2 platform layer: the shared state record, lazy SDL video
// start-up with honest failure when there is no display, handle look-ups and
// the procedure call that every sent message goes through.
// Simplified: one thread, one display, fixed-size tables (32 windows, classes, contexts).
#include "layer.h"

#include <cstdio>
#include <cstdlib>

namespace layer {

State g_layer;

bool EnsureVideo()
{
    if (g_layer.videoReady)
        return true;
    // The environment does not change under a running program: one try.
    if (g_layer.videoFailed)
        return false;
    // With no display SDL would quietly fall back to its off-screen driver and
    // the program would run with no window at all; ask only for real ones.
    // Wayland only when it is announced: libwayland prints its own complaint
    // about XDG_RUNTIME_DIR when asked to connect without one.
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, std::getenv("WAYLAND_DISPLAY") ? "x11,wayland" : "x11");
    // A close is WM_CLOSE for the program to decide on, not a quit of SDL's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Ctrl+C and SIGTERM end the process the ordinary way.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "umbracast: no display: set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run (%s)\n",
                     SDL_GetError());
        g_layer.videoFailed = true;
        return false;
    }
    g_layer.videoReady = true;
    SDL_ShowCursor(g_layer.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

int WindowSlot(HWND hWnd)
{
    uint16_t generation = 0;
    int slot = UnpackHandle(hWnd, kTagWindow, kMaxWindows, &generation);
    if (slot < 0 || !g_layer.windows[slot].used || g_layer.windows[slot].generation != generation)
        return -1;
    return slot;
}

int DCWindowSlot(HDC hDC)
{
    uint16_t generation = 0;
    int slot = UnpackHandle(hDC, kTagDC, kMaxWindows, &generation);
    if (slot >= 0)
        return g_layer.windows[slot].used && g_layer.windows[slot].generation == generation ? slot : -1;
    int common = UnpackHandle(hDC, kTagCommonDC, kMaxCommonDCs, &generation);
    if (common < 0 || !g_layer.commonDCs[common].used || g_layer.commonDCs[common].generation != generation)
        return -1;
    const CommonDCRecord& dc = g_layer.commonDCs[common];
    const WindowRecord& window = g_layer.windows[dc.windowSlot];
    return window.used && window.generation == dc.windowGeneration ? dc.windowSlot : -1;
}

void ReleaseCommonDCs(int windowSlot)
{
    for (CommonDCRecord& dc : g_layer.commonDCs) {
        if (dc.used && dc.windowSlot == windowSlot)
            dc.used = false;
    }
}

int ContextSlot(HGLRC hRC)
{
    uint16_t generation = 0;
    int slot = UnpackHandle(hRC, kTagContext, kMaxContexts, &generation);
    if (slot < 0 || !g_layer.contexts[slot].used || g_layer.contexts[slot].generation != generation)
        return -1;
    return slot;
}

HWND WindowHandle(int slot)
{
    return static_cast<HWND>(PackHandle(kTagWindow, slot, g_layer.windows[slot].generation));
}

HDC DCHandle(int slot)
{
    return static_cast<HDC>(PackHandle(kTagDC, slot, g_layer.windows[slot].generation));
}

HGLRC ContextHandle(int slot)
{
    return static_cast<HGLRC>(PackHandle(kTagContext, slot, g_layer.contexts[slot].generation));
}

int SlotOfSdlWindowId(Uint32 id)
{
    if (id == 0)
        return -1;
    for (int slot = 0; slot < kMaxWindows; ++slot) {
        const WindowRecord& window = g_layer.windows[slot];
        if (window.used && window.sdlWindow && SDL_GetWindowID(window.sdlWindow) == id)
            return slot;
    }
    return -1;
}

HINSTANCE ModuleHandle()
{
    return static_cast<HINSTANCE>(PackHandle(kTagModule, 0, 1));
}

LRESULT CallProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || !g_layer.windows[slot].proc)
        return 0;
    // The record may be gone or reused once the procedure returns.
    WNDPROC proc = g_layer.windows[slot].proc;
    return proc(hWnd, message, wParam, lParam);
}

void DestroyEverything()
{
    if (g_layer.videoReady && g_layer.currentRC)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    g_layer.currentDC = nullptr;
    g_layer.currentRC = nullptr;
    for (ContextRecord& context : g_layer.contexts) {
        if (context.used && context.gl)
            SDL_GL_DeleteContext(context.gl);
        context.used = false;
        context.gl = nullptr;
    }
    for (int slot = 0; slot < kMaxWindows; ++slot) {
        if (g_layer.windows[slot].used)
            DestroySdlWindow(slot);
        g_layer.windows[slot].used = false;
    }
    for (ClassRecord& windowClass : g_layer.classes)
        windowClass.used = false;
    for (CommonDCRecord& dc : g_layer.commonDCs)
        dc.used = false;
}

} // namespace layer
