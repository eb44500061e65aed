// Display modes on a screen of one mode (Xvfb): only an exact size is
// granted, the descriptor's size is checked, restoring always succeeds; and
// the cursor's display counter.
#include "platform_fixture.h"

#ifndef _WIN32
#include <SDL.h>
#endif

namespace {

DEVMODEA Mode(int width, int height, WORD size = 148)
{
    DEVMODEA mode = {};
    mode.dmSize = size;
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    mode.dmBitsPerPel = 32;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    return mode;
}

} // namespace

TEST_F(PlatformTest, OnlyAnExactDisplayModeIsGranted)
{
    ASSERT_NE(nullptr, MakeWindow()) << "no display";
#ifdef _WIN32
    struct {
        int w, h;
    } desktop = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
#else
    SDL_DisplayMode desktop;
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop)) << SDL_GetError();
#endif
    const struct {
        const char* name;
        DEVMODEA mode;
        LONG expected;
    } cases[] = {
        {"the screen's own mode", Mode(desktop.w, desktop.h), DISP_CHANGE_SUCCESSFUL},
        {"the full record size", Mode(desktop.w, desktop.h, sizeof(DEVMODEA)), DISP_CHANGE_SUCCESSFUL},
        {"a smaller mode the screen lacks", Mode(desktop.w / 2, desktop.h / 2), DISP_CHANGE_BADMODE},
        {"one pixel narrower", Mode(desktop.w - 1, desktop.h), DISP_CHANGE_BADMODE},
        {"a record of unknown size", Mode(desktop.w, desktop.h, 100), DISP_CHANGE_BADMODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DEVMODEA mode = c.mode;
        EXPECT_EQ(c.expected, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
    }
    EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(NULL, 0));

    // A refused mode leaves later windows windowed.
    DEVMODEA refused = Mode(desktop.w / 2, desktop.h / 2);
    ASSERT_EQ(DISP_CHANGE_BADMODE, ChangeDisplaySettingsA(&refused, CDS_FULLSCREEN));
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC, 64, 48, WS_POPUP));
#ifdef _WIN32
    // Win32 has no full-screen flag: the screen kept its own mode.
    DEVMODEA current = {};
    current.dmSize = sizeof current;
    ASSERT_TRUE(EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(DWORD(desktop.w), current.dmPelsWidth);
    EXPECT_EQ(DWORD(desktop.h), current.dmPelsHeight);
#else
    EXPECT_FALSE(SDL_GetWindowFlags(SDL_GetWindowFromID(SeamSdlWindowId(hWnd))) & SDL_WINDOW_FULLSCREEN);
#endif
}

TEST_F(PlatformTest, CursorShowsWhileItsCounterIsNotNegative)
{
    ASSERT_NE(nullptr, MakeWindow());
    const struct {
        BOOL show;
        int counter;
    } steps[] = {{FALSE, -1}, {FALSE, -2}, {TRUE, -1}, {TRUE, 0}, {TRUE, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE("counter " + std::to_string(step.counter));
        EXPECT_EQ(step.counter, ShowCursor(step.show));
#ifndef _WIN32
        // Under Wine GetCursorInfo reports the cursor showing whatever the counter.
        EXPECT_EQ(step.counter >= 0 ? SDL_ENABLE : SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
#endif
    }
}
