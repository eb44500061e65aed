// The pixel-format request as SetPixelFormat receives it, seen through the
// linker (--wrap=SetPixelFormat): its fields, and a second creation in the same
// process asking for the first one's colour depth. Its own process, so the
// first creation here is the first of the process.
#include "window_fixture.h"

#include <cstring>
#include <vector>

namespace {
std::vector<PIXELFORMATDESCRIPTOR> g_requests;
}

#ifdef _WIN32
// The real <windows.h> declares the call dllimport: callers load it from the
// import slot __imp_SetPixelFormat, so that slot's name is the one wrapped.
typedef BOOL(WINAPI* SetPixelFormatCall)(HDC, int, const PIXELFORMATDESCRIPTOR*);
extern "C" SetPixelFormatCall __real___imp_SetPixelFormat;

static BOOL WINAPI __real_SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd)
{
    return __real___imp_SetPixelFormat(hdc, format, ppfd);
}
#else
extern "C" BOOL WINAPI __real_SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd);
#endif

extern "C" BOOL WINAPI __wrap_SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd)
{
    g_requests.push_back(*ppfd);
    return __real_SetPixelFormat(hdc, format, ppfd);
}

#ifdef _WIN32
extern "C" {
SetPixelFormatCall __wrap___imp_SetPixelFormat = __wrap_SetPixelFormat;
}
#endif

TEST_F(WindowTest, SecondCreationAsksForTheColourDepthOfTheFirst)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "first", 320, 200, false, false, 16)) << window.ErrorText();
    window.Kill();
    ASSERT_TRUE(OpenWindow(window, "second", 320, 200, false, false, 32)) << window.ErrorText();

    ASSERT_EQ(2u, g_requests.size());
    const PIXELFORMATDESCRIPTOR& first = g_requests[0];
    EXPECT_EQ(40, first.nSize);
    EXPECT_EQ(1, first.nVersion);
    EXPECT_EQ(DWORD(PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER), first.dwFlags);
    EXPECT_EQ(PFD_TYPE_RGBA, first.iPixelType);
    EXPECT_EQ(16, first.cColorBits);
    EXPECT_EQ(0, first.cAlphaBits);
    EXPECT_EQ(0, first.cAccumBits);
    EXPECT_EQ(16, first.cDepthBits);
    EXPECT_EQ(8, first.cStencilBits);
    EXPECT_EQ(PFD_MAIN_PLANE, first.iLayerType);

    EXPECT_EQ(16, g_requests[1].cColorBits) << "the second creation asked for its own colour depth";
    EXPECT_EQ(0, std::memcmp(&first, &g_requests[1], sizeof first)) << "the request changed between creations";
}
