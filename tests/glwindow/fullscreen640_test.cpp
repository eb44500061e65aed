// Full screen on a screen whose one mode is exactly 640 x 480 (its display name
// in UMBRACAST_DISPLAY_640): the switch succeeds, hides the cursor, and switching
// back gives a windowed window of the last resized size with the cursor shown;
// at the screen's own size the windowed window gets less than asked for, and
// its viewport follows what it got.
#include "window_fixture.h"

#include <GL/gl.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>

namespace {

// Moves this process to the 640 x 480 screen, or says why it cannot; false
// makes the caller skip or fail.
::testing::AssertionResult OnTheSmallScreen()
{
    const char* display = std::getenv("UMBRACAST_DISPLAY_640");
    if (!display || !*display)
        return ::testing::AssertionFailure() << "UMBRACAST_DISPLAY_640 is not set";
#ifdef _WIN32
    // Wine binds to its display at start-up: the program is started on that screen.
    if (GetSystemMetrics(SM_CXSCREEN) != 640 || GetSystemMetrics(SM_CYSCREEN) != 480)
        return ::testing::AssertionFailure() << "not started on the 640 x 480 screen";
#else
    // SDL binds to the display on its first use: before that, pick the screen.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0)
        setenv("DISPLAY", display, 1);
    else if (std::strcmp(std::getenv("DISPLAY"), display) != 0)
        return ::testing::AssertionFailure() << "SDL already runs on another display";
#endif
    return ::testing::AssertionSuccess();
}

} // namespace

TEST(FullscreenOnMatchingScreen, SwitchesAndComesBackWindowedAtTheLastResizedSize)
{
    if (!std::getenv("UMBRACAST_DISPLAY_640") || !*std::getenv("UMBRACAST_DISPLAY_640"))
        GTEST_SKIP() << "UMBRACAST_DISPLAY_640 is not set; ./test.sh provides a 640 x 480 screen";
    ASSERT_TRUE(OnTheSmallScreen());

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

// Windowed at the screen's own size, the window cannot keep its whole client
// area (the screen plus the frame cannot hold it): viewport and projection fit
// the area it got, not the one asked for. The way the demo's object gets
// there: full screen, then back.
TEST(FullscreenOnMatchingScreen, WindowShrunkToTheScreenGetsViewportAndProjectionOfItsClientArea)
{
    if (!std::getenv("UMBRACAST_DISPLAY_640") || !*std::getenv("UMBRACAST_DISPLAY_640"))
        GTEST_SKIP() << "UMBRACAST_DISPLAY_640 is not set; ./test.sh provides a 640 x 480 screen";
    ASSERT_TRUE(OnTheSmallScreen());
    SeamReset();
    SeamSetMessageBoxResponder([](const char*, const char*, UINT) { return IDNO; });

    GLContextWindow window;
    ASSERT_TRUE(window.Create("Tovik's Umbracast", 640, 480, 32, true, false, GetModuleHandleA(NULL), TestWndProc))
        << window.ErrorText();
    ASSERT_TRUE(window.SetFullscreen(false)) << window.ErrorText();
    RECT client = {0, 0, 0, 0};
    ASSERT_TRUE(GetClientRect(window.m_hWnd, &client));
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    EXPECT_EQ(640, width);
    ASSERT_LT(height, 480) << "the window kept a client area taller than the screen allows";

    EXPECT_EQ(width, window.m_width);
    EXPECT_EQ(height, window.m_height);
    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(0, viewport[0]);
    EXPECT_EQ(0, viewport[1]);
    EXPECT_EQ(width, viewport[2]);
    EXPECT_EQ(height, viewport[3]);
    // gluPerspective puts f / aspect at [0] and f at [5].
    GLdouble projection[16];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    EXPECT_NEAR(double(width) / height, projection[5] / projection[0], 1e-5) << "aspect of the projection";
    SeamReset();
}

// Back to full screen on that screen: the size the system imposed on the new
// windowed window (the shrink to the screen) is not the caller's, so the switch
// asks for the size Create was asked for and gets the screen's mode again; a
// size the caller gave Resize itself is asked for, and refused on this screen.
struct BackToFullScreen {
    const char* name;
    bool startFullScreen;
    int resizeWidth; // 0: the caller resizes nothing
    int resizeHeight;
    bool granted;
};

void PrintTo(const BackToFullScreen& step, std::ostream* out)
{
    *out << step.name;
}

class BackToFullScreenOnMatchingScreen : public ::testing::TestWithParam<BackToFullScreen> {};

TEST_P(BackToFullScreenOnMatchingScreen, AsksForTheCallersSizeNotTheShrunkOne)
{
    if (!std::getenv("UMBRACAST_DISPLAY_640") || !*std::getenv("UMBRACAST_DISPLAY_640"))
        GTEST_SKIP() << "UMBRACAST_DISPLAY_640 is not set; ./test.sh provides a 640 x 480 screen";
    ASSERT_TRUE(OnTheSmallScreen());
    const BackToFullScreen& step = GetParam();
    SeamReset();
    int boxes = 0;
    SeamSetMessageBoxResponder([&boxes](const char*, const char*, UINT type) {
        ++boxes;
        return (type & MB_TYPEMASK) == MB_YESNO ? IDYES : IDOK;
    });

    GLContextWindow window;
    ASSERT_TRUE(window.Create("Tovik's Umbracast", 640, 480, 32, step.startFullScreen, false, GetModuleHandleA(NULL),
                              TestWndProc))
        << window.ErrorText();
    if (step.startFullScreen) {
        ASSERT_TRUE(window.SetFullscreen(false)) << window.ErrorText();
    }
    ASSERT_FALSE(window.m_fullscreen);
    ASSERT_LT(window.m_height, 480) << "the windowed window was not shrunk to the screen";
    ASSERT_EQ(0, boxes);
    if (step.resizeWidth != 0)
        window.Resize(step.resizeWidth, step.resizeHeight);

    EXPECT_TRUE(window.SetFullscreen(true)) << window.ErrorText();
    PlatformWindow shown = ReadPlatformWindow(window.m_hWnd);
    if (step.granted) {
        EXPECT_EQ(0, boxes) << "the screen's own mode was refused: the shrunk size was asked for";
        EXPECT_TRUE(window.m_fullscreen);
        EXPECT_TRUE(shown.fullscreen);
        EXPECT_EQ(640, shown.width);
        EXPECT_EQ(480, shown.height);
        EXPECT_EQ(640, window.m_width);
        EXPECT_EQ(480, window.m_height);
        // Once more through windowed: the request stays the caller's.
        EXPECT_TRUE(window.SetFullscreen(false)) << window.ErrorText();
        EXPECT_TRUE(window.SetFullscreen(true)) << window.ErrorText();
        EXPECT_EQ(0, boxes);
        EXPECT_TRUE(window.m_fullscreen);
    } else {
        // Refused and answered Yes: the windowed window shows the size asked for.
        EXPECT_EQ(1, boxes);
        EXPECT_FALSE(window.m_fullscreen);
        EXPECT_FALSE(shown.fullscreen);
        EXPECT_EQ(step.resizeWidth, shown.width);
        EXPECT_EQ(step.resizeHeight, shown.height);
    }
    SeamReset();
}

INSTANTIATE_TEST_SUITE_P(Steps, BackToFullScreenOnMatchingScreen,
                         ::testing::Values(BackToFullScreen{"FullWindowedFull", true, 0, 0, true},
                                           BackToFullScreen{"CreatedWindowedThenFull", false, 0, 0, true},
                                           BackToFullScreen{"CallerResizedTheShrunkWindow", true, 600, 400, false}),
                         [](const ::testing::TestParamInfo<BackToFullScreen>& info) {
                             return std::string(info.param.name);
                         });
