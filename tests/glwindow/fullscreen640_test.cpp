// Full screen on a screen whose one mode is exactly 640 x 480 (its display name
// in UMBRACAST_DISPLAY_640): the switch succeeds, hides the cursor, and switching
// back gives a windowed window of the last resized size with the cursor shown.
#include "window_fixture.h"

#include <cstdlib>

TEST(FullscreenOnMatchingScreen, SwitchesAndComesBackWindowedAtTheLastResizedSize)
{
    const char* display = std::getenv("UMBRACAST_DISPLAY_640");
    if (!display || !*display)
        GTEST_SKIP() << "UMBRACAST_DISPLAY_640 is not set; ./test.sh provides a 640 x 480 screen";
#ifdef _WIN32
    // Wine binds to its display at start-up: the program is started on that screen.
    ASSERT_EQ(640, GetSystemMetrics(SM_CXSCREEN)) << "not started on the 640 x 480 screen";
    ASSERT_EQ(480, GetSystemMetrics(SM_CYSCREEN)) << "not started on the 640 x 480 screen";
#else
    // Before any platform call: SDL binds to the display on its first use.
    ASSERT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO)) << "SDL already runs on another display";
    setenv("DISPLAY", display, 1);
#endif

    SeamReset();
    int boxes = 0;
    SeamSetMessageBoxResponder([&boxes](const char*, const char*, UINT) {
        ++boxes;
        return IDNO;
    });
    int cursor = CursorCounter();

    GLContextWindow window;
    ASSERT_TRUE(window.Create("Tovik's Umbracast", 640, 480, 32, true, false, GetModuleHandleA(NULL), TestWndProc))
        << window.ErrorText();
    EXPECT_EQ(0, boxes) << "a supported mode was refused";
    EXPECT_TRUE(window.m_fullscreen);
    PlatformWindow shown = ReadPlatformWindow(window.m_hWnd);
    EXPECT_TRUE(shown.fullscreen);
    EXPECT_EQ(640, shown.width);
    EXPECT_EQ(480, shown.height);
    EXPECT_EQ(cursor - 1, CursorCounter()) << "full screen did not hide the cursor";
    EXPECT_TRUE(window.SetFullscreen(true)) << "the mode in force, asked again";

    window.Resize(400, 300);
    EXPECT_TRUE(window.SetFullscreen(false)) << window.ErrorText();
    EXPECT_FALSE(window.m_fullscreen);
    shown = ReadPlatformWindow(window.m_hWnd);
    EXPECT_FALSE(shown.fullscreen);
    EXPECT_EQ(400, shown.width);
    EXPECT_EQ(300, shown.height);
    EXPECT_EQ("Tovik's Umbracast", shown.title);
    EXPECT_EQ(cursor, CursorCounter()) << "leaving full screen did not show the cursor again";
    EXPECT_EQ(1, SeamLive().windows);
    EXPECT_EQ(0, boxes);
    SeamReset();
}
