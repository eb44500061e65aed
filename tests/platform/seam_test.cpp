// The test seam itself: a failure lands on exactly the scheduled call and has
// no side effect, and a reset leaves nothing alive while SDL keeps running.
#include "platform_fixture.h"

#ifndef _WIN32
#include <SDL.h>
#endif

TEST_F(PlatformTest, ScheduledFailuresHitExactlyTheNamedCalls)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    SeamFailCall("GetDC", 2);
    SeamFailCall("GetDC", 4);
    const bool expected[] = {true, false, true, false, true};
    for (int call = 0; call < 5; ++call) {
        SCOPED_TRACE("GetDC call " + std::to_string(call + 1));
        EXPECT_EQ(expected[call], GetDC(hWnd) != nullptr);
    }

    // A failed call does nothing: the window survives a failed destruction.
    SeamFailCall("DestroyWindow");
    g_received.clear();
    EXPECT_FALSE(DestroyWindow(hWnd));
    EXPECT_TRUE(IsWindow(hWnd));
    EXPECT_TRUE(g_received.empty()) << "a failed DestroyWindow still sent " << ReceivedNames()[0];
    EXPECT_TRUE(DestroyWindow(hWnd));
}

TEST_F(PlatformTest, ResetLeavesNothingAliveAndTheLayerUsable)
{
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC));
    PostQuitMessage(4);
    PostMessageA(hWnd, WM_USER, 0, 0);
    SeamFailCall("CreateWindowExA");

    g_received.clear();
    SeamReset();
    EXPECT_TRUE(g_received.empty()) << "reset called a procedure: " << ReceivedNames()[0];
    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(0, live.windows);
    EXPECT_EQ(0, live.dcs);
    EXPECT_EQ(0, live.contexts);
    EXPECT_EQ(0, live.classes);
    EXPECT_EQ(nullptr, wglGetCurrentContext());
    EXPECT_FALSE(IsWindow(hWnd)) << "a handle from before the reset still works";
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) << "message " << msg.message << " survived the reset";
#ifndef _WIN32
    EXPECT_NE(0u, SDL_WasInit(SDL_INIT_VIDEO)) << "reset shut SDL down";
#endif

    // The scheduled failure is gone and a new GL window works at once.
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.lpszClassName = "Test";
    ASSERT_NE(0, RegisterClassA(&windowClass));
    EXPECT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC)) << "the layer is not usable after a reset";
}
