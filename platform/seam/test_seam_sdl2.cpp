// The part of the test seam that only the SDL2 back end has: the SDL window
// behind a window, so that tests can inject events through SDL_PushEvent and
// the real translation.
#include "sdl2.h"
#include "test_seam.h"

unsigned SeamSdlWindowId(HWND hWnd)
{
    int slot = layer::WindowSlot(hWnd);
    if (slot < 0 || !layer::g_sdlWindows[slot])
        return 0;
    return SDL_GetWindowID(layer::g_sdlWindows[slot]);
}
