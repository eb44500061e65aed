// GDI and WGL on Mesa: the pixel format set after the window exists still
// reaches the GL visual (stencil and depth read back for real), contexts do
// not become current by being created, extension look-up refuses what the
// driver lacks, and a swap needs its window's context current.
#include "platform_fixture.h"

#include <GL/gl.h>
#ifdef _WIN32
#include <cstring>
#else
#include <SDL.h>
#endif

TEST_F(PlatformTest, PixelFormatSetAfterTheWindowStillGivesStencilAndDepth)
{
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC, 64, 48));
    GLint stencilBits = 0, depthBits = 0;
    GLboolean doubleBuffer = GL_FALSE;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffer);
    EXPECT_EQ(8, stencilBits) << "the descriptor's stencil request was lost";
    EXPECT_GE(depthBits, 16);
    EXPECT_EQ(GL_TRUE, doubleBuffer);

    // The buffers exist for real: a cleared stencil and depth read back.
    glClearStencil(5);
    glClearDepth(0.25);
    glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    GLubyte stencil = 0;
    GLfloat depth = 0;
    glReadPixels(10, 10, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_EQ(5, stencil);
    EXPECT_NEAR(0.25, depth, 1e-4);

    PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
    EXPECT_FALSE(SetPixelFormat(hDC, 1, &pfd)) << "a second pixel format was accepted";
#ifdef _WIN32
    // Win32 numbers every format it has; the layer has the one.
    EXPECT_EQ(ChoosePixelFormat(hDC, &pfd), GetPixelFormat(hDC));
#else
    EXPECT_EQ(1, GetPixelFormat(hDC));
#endif
}

TEST_F(PlatformTest, PixelFormatThatNoVisualMatchesFailsAndLeavesTheWindowOpenToAnother)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    HDC hDC = GetDC(hWnd);
    PIXELFORMATDESCRIPTOR impossible = TestPixelFormat();
    impossible.cDepthBits = 64;
    impossible.cStencilBits = 64;
    EXPECT_FALSE(SetPixelFormat(hDC, ChoosePixelFormat(hDC, &impossible), &impossible))
        << "a format no visual has was reported as set";
    EXPECT_EQ(0, GetPixelFormat(hDC));
    EXPECT_EQ(nullptr, wglCreateContext(hDC));

    PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
    EXPECT_TRUE(SetPixelFormat(hDC, 1, &pfd)) << "the failed attempt used up the window's one pixel format";
}

TEST_F(PlatformTest, DeviceContextIsPrivateAndAContextNeedsAPixelFormat)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    HDC hDC = GetDC(hWnd);
    ASSERT_NE(nullptr, hDC);
    EXPECT_EQ(hDC, GetDC(hWnd)) << "a CS_OWNDC window handed out a second DC";
    EXPECT_EQ(1, SeamLive().dcs);
    EXPECT_EQ(nullptr, wglCreateContext(hDC)) << "a context without a pixel format";
    EXPECT_EQ(1, ReleaseDC(hWnd, hDC));
    EXPECT_EQ(0, SeamLive().dcs);
}

// Without CS_OWNDC every GetDC hands out another common DC, each released on
// its own; the pixel format set through one is the window's, so another DC of
// the window sees it and can carry a context.
TEST_F(PlatformTest, WithoutCsOwnDcEachGetDcIsAnotherDcOfTheSameWindow)
{
    WNDCLASSA windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "CommonDC";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    HWND hWnd = CreateWindowExA(0, "CommonDC", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    ASSERT_NE(nullptr, hWnd);
    HDC first = GetDC(hWnd);
    HDC second = GetDC(hWnd);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(first, second) << "a window without CS_OWNDC handed out one private DC";
    EXPECT_EQ(2, SeamLive().dcs);

    PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
    ASSERT_TRUE(SetPixelFormat(first, ChoosePixelFormat(first, &pfd), &pfd));
    EXPECT_EQ(GetPixelFormat(first), GetPixelFormat(second)) << "the pixel format did not stay with the window";
    HGLRC hRC = wglCreateContext(second);
    ASSERT_NE(nullptr, hRC);
    EXPECT_TRUE(wglMakeCurrent(second, hRC));
    EXPECT_TRUE(wglMakeCurrent(NULL, NULL));
    EXPECT_TRUE(wglDeleteContext(hRC));
    EXPECT_EQ(1, ReleaseDC(hWnd, first));
    EXPECT_EQ(1, ReleaseDC(hWnd, second));
    EXPECT_EQ(0, SeamLive().dcs);
}

TEST_F(PlatformTest, CreatingAContextLeavesTheCurrentOneCurrent)
{
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC));
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);

    HGLRC second = wglCreateContext(hDC);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(hRC, wglGetCurrentContext()) << "wglCreateContext changed the current context";
    EXPECT_EQ(hDC, wglGetCurrentDC());
    GLfloat clear[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(1.0f, clear[1]) << "GL talks to another context than the one reported current";

    // Without anything current, creating one still makes nothing current; and
    // releasing again fails, as on Windows.
    ASSERT_TRUE(wglMakeCurrent(NULL, NULL));
    EXPECT_FALSE(wglMakeCurrent(NULL, NULL)) << "released a context when none was current";
    HGLRC third = wglCreateContext(hDC);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(nullptr, wglGetCurrentContext());

    // A failed activation leaves nothing current, as WGL documents (Wine
    // keeps the old context current instead).
    ASSERT_TRUE(wglMakeCurrent(hDC, hRC));
    EXPECT_FALSE(wglMakeCurrent(reinterpret_cast<HDC>(hWnd), second));
    if (!RunningOnWine()) {
        EXPECT_EQ(nullptr, wglGetCurrentContext()) << "a failed wglMakeCurrent kept the old context current";
    }

    ASSERT_TRUE(wglMakeCurrent(hDC, second));
    EXPECT_TRUE(wglDeleteContext(second)) << "deleting the current context failed";
    EXPECT_EQ(nullptr, wglGetCurrentContext()) << "a deleted context stayed current";
    EXPECT_FALSE(wglDeleteContext(second)) << "a stale context was deleted twice";
    EXPECT_FALSE(wglMakeCurrent(hDC, second));
    EXPECT_EQ(2, SeamLive().contexts);
}

TEST_F(PlatformTest, ProcAddressNeedsACurrentContextAndTheOwningExtension)
{
    EXPECT_EQ(nullptr, wglGetProcAddress("glMultiTexCoord2fARB")) << "resolved with no context current";
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC));
#ifdef _WIN32
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    bool multitexture = extensions && std::strstr(extensions, "GL_ARB_multitexture");
#else
    bool multitexture = SDL_GL_ExtensionSupported("GL_ARB_multitexture");
#endif

    const struct {
        const char* name;
        bool resolves;
    } cases[] = {
        {"glMultiTexCoord2fARB", multitexture},
        {"glBogusFunctionThatNoDriverHas", false},
        {"glBegin", false}, // core 1.1: not an extension entry
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.resolves, wglGetProcAddress(c.name) != nullptr);
    }
    EXPECT_EQ(nullptr, wglGetProcAddress(NULL));
    ASSERT_TRUE(wglMakeCurrent(NULL, NULL));
    EXPECT_EQ(nullptr, wglGetProcAddress("glMultiTexCoord2fARB")) << "resolved after the context was released";
}

TEST_F(PlatformTest, SwapNeedsTheWindowsContextCurrentAndShowsTheBackBufferToTheHook)
{
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC, 32, 32));
    ASSERT_FALSE(ShowWindow(hWnd, SW_SHOW));
    int hookRuns = 0;
    GLubyte seen[4] = {};
    SeamSetBeforeSwap([&](HDC swapped) {
        ++hookRuns;
        EXPECT_EQ(hDC, swapped);
        glReadBuffer(GL_BACK);
        glReadPixels(16, 16, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, seen);
    });
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(hDC));
    EXPECT_EQ(1, hookRuns);
    EXPECT_EQ(255, seen[0]) << "red in the back buffer before the swap";
    EXPECT_EQ(0, seen[1]);

#ifndef _WIN32
    // A context current on another window does not count for this one. (Win32
    // presents all the same; the layer refuses, since SDL would do nothing.)
    HWND otherWnd;
    HDC otherDC;
    HGLRC otherRC;
    ASSERT_TRUE(MakeGLWindow(&otherWnd, &otherDC, &otherRC, 32, 32));
    EXPECT_FALSE(SwapBuffers(hDC)) << "swapped a window whose context is not current";
    ASSERT_TRUE(wglMakeCurrent(NULL, NULL));
    EXPECT_FALSE(SwapBuffers(hDC)) << "swapped with no context current";
    EXPECT_FALSE(SwapBuffers(NULL));
    EXPECT_EQ(1, hookRuns) << "the hook ran for a swap that did not happen";
#endif
}

// The context belongs to the thread, not to the window: it stays current
// after its window is destroyed, until it is released (which then succeeds,
// so a shutdown that destroys the window first still releases cleanly).
TEST_F(PlatformTest, DestroyingTheWindowUnderTheCurrentContextKeepsItCurrentUntilReleased)
{
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC));
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_EQ(hRC, wglGetCurrentContext()) << "destroying the window released its context";
    EXPECT_FALSE(SwapBuffers(hDC));

    // Another context made meanwhile does not change that.
    HWND otherWnd = MakeWindow();
    ASSERT_NE(nullptr, otherWnd);
    HDC otherDC = GetDC(otherWnd);
    PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
    ASSERT_TRUE(SetPixelFormat(otherDC, ChoosePixelFormat(otherDC, &pfd), &pfd));
    HGLRC otherRC = wglCreateContext(otherDC);
    ASSERT_NE(nullptr, otherRC);
    EXPECT_EQ(hRC, wglGetCurrentContext()) << "wglCreateContext released the context of the destroyed window";

    EXPECT_TRUE(wglMakeCurrent(NULL, NULL)) << "the context of the destroyed window could not be released";
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    EXPECT_TRUE(wglDeleteContext(hRC)) << "the context did not outlive its window";
    EXPECT_TRUE(wglMakeCurrent(otherDC, otherRC)) << "the other window's context";
}
