// Start-up without a display: the layer must not run on SDL's off-screen
// driver. Creating a window fails, and stderr gets one line telling the user
// what to do, under the program's own name. Its own process: the environment
// is changed before SDL starts.
#include "test_seam.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// Runs `body` with stderr sent to a file and returns what it wrote.
template <typename Body>
std::string CaptureStderr(Body body)
{
    std::fflush(stderr);
    FILE* file = std::tmpfile();
    int saved = dup(2);
    dup2(fileno(file), 2);
    body();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += char(c);
    std::fclose(file);
    return text;
}

} // namespace

TEST(NoDisplay, WindowCreationFailsWithOneLineThatSaysWhatToDo)
{
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Proc;
    windowClass.lpszClassName = "OpenGL";
    ASSERT_NE(0, RegisterClassA(&windowClass)) << "registering a class needs no display";

    HWND first = nullptr;
    HWND second = nullptr;
    std::string text = CaptureStderr([&] {
        first = CreateWindowExA(0, "OpenGL", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
        second = CreateWindowExA(0, "OpenGL", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
    });
    EXPECT_EQ(nullptr, first) << "a window was made without a display (off-screen driver?)";
    EXPECT_EQ(nullptr, second);
    EXPECT_NE(std::string::npos, text.find("DISPLAY")) << "stderr: " << text;
    EXPECT_NE(std::string::npos, text.find("xvfb-run")) << "stderr: " << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << "expected one line, stderr: " << text;
    // The layer runs inside anyone's program: its lines carry that program's name.
    EXPECT_EQ(0u, text.rfind("platform_nodisplay_test: ", 0)) << "stderr: " << text;

    // A box that cannot be shown fails (0) and still tells its caption and text,
    // under the same name.
    text = CaptureStderr([] { EXPECT_EQ(0, MessageBoxA(NULL, "It failed.", "My viewer", MB_OK)); });
    EXPECT_EQ(0u, text.rfind("platform_nodisplay_test: My viewer: It failed. (no message box: ", 0))
        << "stderr: " << text;

    DEVMODEA mode = {};
    mode.dmSize = 148;
    EXPECT_EQ(DISP_CHANGE_FAILED, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE));
}
