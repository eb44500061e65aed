// A driver without GL_ARB_multitexture (Mesa told to hide it): SDL would still
// hand out an address for its functions, the layer must not. Its own process,
// because Mesa reads the override when the first context is made.
#include "platform_fixture.h"

#include <SDL.h>

#include <cstdlib>

TEST_F(PlatformTest, FunctionOfAMissingExtensionHasNoAddress)
{
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_multitexture", 1);
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC));
    if (SDL_GL_ExtensionSupported("GL_ARB_multitexture"))
        GTEST_SKIP() << "this GL driver ignores MESA_EXTENSION_OVERRIDE";
    ASSERT_NE(nullptr, SDL_GL_GetProcAddress("glMultiTexCoord2fARB")) << "SDL no longer resolves any name";
    EXPECT_EQ(nullptr, wglGetProcAddress("glMultiTexCoord2fARB"));
}
