// The hidden GL window of gl_context.h on the real Win32 API: a class of its
// own, a private DC, a double-buffered RGBA format with 24 depth and 8 stencil
// bits. Made straight on WGL so that image and scene tests do not depend on
// the window object they are not about.
#include "gl_context.h"

#include "win32.h"

#include <cstdio>

namespace {
const char kTestClass[] = "UmbracastTestGL";
HWND g_testWindow = nullptr;
HDC g_testDC = nullptr;
HGLRC g_testContext = nullptr;

bool Fail(const char* step)
{
    std::fprintf(stderr, "test GL context: %s failed (error %lu)\n", step, GetLastError());
    CloseTestGLContext();
    return false;
}
} // namespace

bool OpenTestGLContext(int width, int height)
{
    if (g_testWindow)
        return true;
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kTestClass;
    if (!RegisterClassA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return Fail("RegisterClassA");
    g_testWindow = CreateWindowExA(0, kTestClass, "test", WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, width,
                                   height, nullptr, nullptr, wc.hInstance, nullptr);
    if (!g_testWindow)
        return Fail("CreateWindowExA");
    g_testDC = GetDC(g_testWindow);
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 24;
    pfd.cDepthBits = 24;
    pfd.cStencilBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    int format = g_testDC ? ChoosePixelFormat(g_testDC, &pfd) : 0;
    if (!format || !SetPixelFormat(g_testDC, format, &pfd))
        return Fail("the pixel format");
    g_testContext = wglCreateContext(g_testDC);
    if (!g_testContext || !wglMakeCurrent(g_testDC, g_testContext))
        return Fail("the GL context");
    return true;
}

void CloseTestGLContext()
{
    if (g_testContext) {
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(g_testContext);
    }
    if (g_testDC)
        ReleaseDC(g_testWindow, g_testDC);
    if (g_testWindow)
        DestroyWindow(g_testWindow);
    g_testContext = nullptr;
    g_testDC = nullptr;
    g_testWindow = nullptr;
}

void SwapTestGLContext()
{
    if (g_testDC)
        SwapBuffers(g_testDC);
}
