// A driver without GL_ARB_multitexture (Mesa told to hide it): SDL would still
// hand out an address for its functions, the layer must not. Its own process,
// because Mesa reads the override when the first context is made. Under Wine
// the host GL has read its environment before the program runs, so the test's
// run sets the override there (tests/platform/CMakeLists.txt).
#include "platform_fixture.h"

#ifdef _WIN32
#include <GL/gl.h>

#include <cstring>
#else
#include <SDL.h>

#include <cstdlib>
#endif

TEST_F(PlatformTest, FunctionOfAMissingExtensionHasNoAddress)
{
#ifndef _WIN32
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_multitexture", 1);
#endif
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC));
#ifdef _WIN32
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(nullptr, extensions);
    if (std::strstr(extensions, "GL_ARB_multitexture"))
        GTEST_SKIP() << "this GL driver ignores MESA_EXTENSION_OVERRIDE";
#else
    if (SDL_GL_ExtensionSupported("GL_ARB_multitexture"))
        GTEST_SKIP() << "this GL driver ignores MESA_EXTENSION_OVERRIDE";
    ASSERT_NE(nullptr, SDL_GL_GetProcAddress("glMultiTexCoord2fARB")) << "SDL no longer resolves any name";
#endif
    EXPECT_EQ(nullptr, wglGetProcAddress("glMultiTexCoord2fARB"));
}
