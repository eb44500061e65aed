// What glwindow.h promises a caller beyond the creation steps: the destructor
// gives nothing back, a success leaves an earlier failure's text, and the class
// allows one window at a time.
#include "window_fixture.h"

#include <GL/gl.h>

#include <memory>

TEST_F(WindowTest, DestructorReleasesNothingAndKillReleasesAll)
{
    auto window = std::make_unique<GLContextWindow>();
    ASSERT_TRUE(OpenWindow(*window, "Tovik's Umbracast", 320, 240)) << window->ErrorText();
    const HWND hWnd = window->m_hWnd;
    const HGLRC hRC = window->m_hRC;
    window.reset();

    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(1, live.windows);
    EXPECT_EQ(1, live.dcs);
    EXPECT_EQ(1, live.contexts);
    EXPECT_EQ(1, live.classes);
    EXPECT_TRUE(ReadPlatformWindow(hWnd).exists);
    EXPECT_EQ(hRC, wglGetCurrentContext());
    ExpectClearReadsBack(320, 240); // the context outlived the object
}

TEST_F(WindowTest, OneWindowAtATimeASecondCreateFailsAndLeavesTheFirstDrawing)
{
    GLContextWindow first;
    ASSERT_TRUE(OpenWindow(first, "first", 320, 240)) << first.ErrorText();

    GLContextWindow second;
    EXPECT_FALSE(OpenWindow(second, "second", 200, 100));
    EXPECT_STREQ("Failed To Register The Window Class", second.ErrorText());
    EXPECT_EQ(nullptr, second.m_hWnd);
    EXPECT_EQ(nullptr, second.m_hRC);
    EXPECT_EQ(1, SeamLive().windows);
    EXPECT_EQ(first.m_hRC, wglGetCurrentContext());
    ExpectClearReadsBack(320, 240);
    EXPECT_STREQ("", first.ErrorText());

    // A second Create on the same object without Kill: the same refusal, and
    // the window it holds stays.
    EXPECT_FALSE(OpenWindow(first, "first again", 320, 240));
    EXPECT_STREQ("Failed To Register The Window Class", first.ErrorText());
    EXPECT_TRUE(ReadPlatformWindow(first.m_hWnd).exists);

    first.Kill();
    EXPECT_TRUE(OpenWindow(second, "second", 200, 100)) << second.ErrorText();
    EXPECT_EQ(200, ReadPlatformWindow(second.m_hWnd).width);
}

TEST_F(WindowTest, SuccessLeavesTheTextOfTheLastFailure)
{
    GLContextWindow window;
    SeamFailCall("GetDC");
    ASSERT_FALSE(OpenWindow(window, "Tovik's Umbracast", 320, 240));
    ASSERT_STREQ("Can't Create A GL Device Context", window.ErrorText());

    ASSERT_TRUE(OpenWindow(window, "Tovik's Umbracast", 320, 240));
    EXPECT_STREQ("Can't Create A GL Device Context", window.ErrorText());
    window.Swap();
    window.Resize(200, 100);
    EXPECT_STREQ("Can't Create A GL Device Context", window.ErrorText());
}
