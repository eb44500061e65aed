// Full screen on a screen whose one mode is 640 x 480 (test.sh exports it as
// UMBRACAST_DISPLAY_640): the exact request is granted, the next WS_POPUP
// window comes up full-screen at that size, a windowed one does not, and
// restoring takes the popup out of full screen. Its own process, because the
// display must be chosen before the layer starts SDL.
#include "platform_fixture.h"

#include <SDL.h>

#include <cstdlib>

namespace {

class FullscreenTest : public PlatformTest {
protected:
    void SetUp() override
    {
        const char* display = std::getenv("UMBRACAST_DISPLAY_640");
        if (!display || !*display)
            GTEST_SKIP() << "UMBRACAST_DISPLAY_640 is not set (./test.sh provides it)";
        setenv("DISPLAY", display, 1);
        PlatformTest::SetUp();
    }
};

SDL_Window* SdlWindow(HWND hWnd)
{
    return SDL_GetWindowFromID(SeamSdlWindowId(hWnd));
}

} // namespace

TEST_F(FullscreenTest, ExactModeGoesFullScreenForPopupsUntilRestored)
{
    HWND windowed = MakeWindow(200, 100);
    ASSERT_NE(nullptr, windowed);
    DEVMODEA mode = {};
    mode.dmSize = 148;
    mode.dmPelsWidth = 640;
    mode.dmPelsHeight = 480;
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN))
        << "on DISPLAY " << std::getenv("DISPLAY");
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    EXPECT_EQ(DISP_CHANGE_BADMODE, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN)) << "a larger mode was granted";

    HWND popup;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&popup, &hDC, &hRC, 640, 480, WS_POPUP));
    ASSERT_FALSE(ShowWindow(popup, SW_SHOW));
    EXPECT_TRUE(SDL_GetWindowFlags(SdlWindow(popup)) & SDL_WINDOW_FULLSCREEN) << "the popup is not full-screen";
    int width = 0, height = 0;
    SDL_GetWindowSize(SdlWindow(popup), &width, &height);
    EXPECT_EQ(640, width);
    EXPECT_EQ(480, height);

    PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
    HDC windowedDC = GetDC(windowed);
    ASSERT_TRUE(SetPixelFormat(windowedDC, 1, &pfd));
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindow(windowed)) & SDL_WINDOW_FULLSCREEN)
        << "a windowed window went full-screen";

    EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(NULL, 0));
    EXPECT_FALSE(SDL_GetWindowFlags(SdlWindow(popup)) & SDL_WINDOW_FULLSCREEN) << "restoring left full screen on";
}
