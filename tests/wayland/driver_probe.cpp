// Opens a GL window through the platform layer the way the window object does
// and prints which SDL video driver the layer chose and the stencil bits the
// context got, as "driver=NAME stencil=N". Exit 1 when no window could be made
// (the layer has then said why on stderr). Draws nothing.
#include "win32.h"

#include <GL/gl.h>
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
    WNDCLASSA windowClass = {};
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = "DriverProbe";
    if (!RegisterClassA(&windowClass))
        return 1;
    HWND window = CreateWindowExA(0, "DriverProbe", "driver probe", WS_OVERLAPPEDWINDOW, 0, 0, 160, 120, NULL, NULL,
                                  GetModuleHandleA(NULL), NULL);
    if (!window)
        return 1;
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    pfd.cStencilBits = 8;
    const int format = ChoosePixelFormat(dc, &pfd);
    if (!format || !SetPixelFormat(dc, format, &pfd))
        return 1;
    HGLRC context = wglCreateContext(dc);
    if (!context || !wglMakeCurrent(dc, context))
        return 1;
    GLint stencilBits = -1;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    std::printf("driver=%s stencil=%d\n", SDL_GetCurrentVideoDriver(), stencilBits);
    wglMakeCurrent(NULL, NULL);
    wglDeleteContext(context);
    DestroyWindow(window);
    return 0;
}
