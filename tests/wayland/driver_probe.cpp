// Opens the demo's kind of window with the window object and prints which SDL
// video driver the platform layer chose and the stencil bits the context got,
// as "driver=NAME stencil=N". Exit 1 when no window could be made (the layer
// has then said why on stderr). Draws nothing.
#include "glwindow.h"

#include <SDL.h>

#include <cstdio>

namespace {

LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

} // namespace

int main()
{
    GLContextWindow window;
    if (!window.Create("driver probe", 160, 120, 32, false, false, GetModuleHandleA(NULL), Proc))
        return 1;
    GLint stencilBits = -1;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    std::printf("driver=%s stencil=%d\n", SDL_GetCurrentVideoDriver(), stencilBits);
    return 0;
}
