// WinMain in this process: the quit message's code becomes the result, a close
// through the real event translation ends it with 0 and leaves the window in
// place, and a failed creation draws nothing and does not report success.
// WinMain deletes g_window, so each test here may run it once (one test, one process).
#include "app.h"
#include "glwindow.h"
#include "test_seam.h"

#include <gtest/gtest.h>

#include <functional>
#ifdef _WIN32
#include <cstdio>
#include <cstdlib>
#else
#include <SDL.h>

#include <csignal>
#include <unistd.h>
#endif

namespace {

int g_frames = 0;

class WinMainTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeamReset();
        SeamSetMessageBoxResponder([](const char*, const char*, UINT) { return IDNO; });
        g_frames = 0;
    }
    void TearDown() override { SeamReset(); }

    // Runs the demo; onFirstFrame runs inside the first frame's swap. A loop
    // that never ends ends the process after a while, so a fault fails fast.
    int RunWinMain(std::function<void(HWND)> onFirstFrame)
    {
        static std::function<void(HWND)> s_onFirstFrame;
        s_onFirstFrame = onFirstFrame;
        SeamSetBeforeSwap([](HDC) {
            if (++g_frames == 1)
                s_onFirstFrame(g_window->m_hWnd);
        });
#ifdef _WIN32
        HANDLE timer = NULL;
        CreateTimerQueueTimer(
            &timer, NULL,
            [](PVOID, BOOLEAN) {
                std::fputs("WinMain did not return within 20 s\n", stderr);
                std::_Exit(3);
            },
            NULL, 20000, 0, WT_EXECUTEONLYONCE);
        char commandLine[] = "";
        int result = WinMain(GetModuleHandleA(NULL), NULL, commandLine, SW_SHOW);
        if (timer)
            DeleteTimerQueueTimer(NULL, timer, INVALID_HANDLE_VALUE);
        return result;
#else
        std::signal(SIGALRM, [](int) {
            const char text[] = "WinMain did not return within 20 s\n";
            ssize_t written = write(2, text, sizeof text - 1);
            (void)written;
            _exit(3);
        });
        alarm(20);
        char commandLine[] = "";
        int result = WinMain(GetModuleHandleA(NULL), NULL, commandLine, SW_SHOW);
        alarm(0);
        return result;
#endif
    }
};

} // namespace

TEST_F(WinMainTest, QuitPostedFromAFrameEndsTheLoopWithItsCode)
{
    int result = RunWinMain([](HWND) { PostQuitMessage(7); });
    EXPECT_EQ(7, result);
    EXPECT_EQ(1, g_frames) << "frames drawn; none may follow the quit";
    EXPECT_EQ(1, SeamLive().windows) << "the demo ends without tearing its window down";
}

TEST_F(WinMainTest, WindowCloseEndsTheLoopWithZeroAndKeepsTheWindow)
{
    int result = RunWinMain([](HWND hWnd) {
#ifdef _WIN32
        // The close box's command, as the window manager's request arrives.
        PostMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
#else
        SDL_Event event = {};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = SeamSdlWindowId(hWnd);
        SDL_PushEvent(&event);
#endif
    });
    EXPECT_EQ(0, result);
    EXPECT_GE(g_frames, 1);
    EXPECT_EQ(1, SeamLive().windows) << "closing destroyed the window before the process ended";
}

TEST_F(WinMainTest, FailedCreateDrawsNoFrameAndReturnsNonZero)
{
    SeamFailCall("GetDC");
    float angle = g_angle;
    int result = RunWinMain([](HWND) {});
    EXPECT_NE(0, result) << "a failed start exited as success";
    EXPECT_EQ(0, g_frames);
    EXPECT_EQ(angle, g_angle) << "a frame was drawn after the failed creation";
    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(0, live.windows + live.dcs + live.contexts + live.classes) << "the failed creation left something";
}
