// The built demo program as a user runs it: started on the test display, it
// opens its window; a window-manager close request ends it promptly with 0.
// Relies on Xlib (on Windows, on Win32 itself) to find the window by name and
// process id and to ask it to close.
#include <gtest/gtest.h>

#include "child_process.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include "win32_window.h"
#else
// After gtest: Xlib's macros (None, Bool, Success) would break its headers.
#include "x11_window.h"
#endif

namespace {

const char kCaption[] = "Tovik's Umbracast";

} // namespace

TEST(UmbracastProgram, WindowCloseRequestEndsItWithinASecondAndExitCodeZero)
{
#ifndef _WIN32
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display) << "no X display; run through ./test.sh";
    IgnoreXErrors();
#endif

    ChildProcess program;
    ASSERT_TRUE(program.Start({UMBRACAST_EXE})) << UMBRACAST_EXE;
    // Other tests may show windows of the same name on this display: match the pid too.
    const pid_t pid = program.Pid();
#ifdef _WIN32
    HWND window = nullptr;
#else
    Window window = 0;
#endif
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window && program.Running() && std::chrono::steady_clock::now() < giveUp) {
#ifdef _WIN32
        window = FindWindowByCaption(kCaption, DWORD(pid));
#else
        window = FindWindowByCaption(display, DefaultRootWindow(display), kCaption, pid);
#endif
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_TRUE(window != 0) << "no window \"" << kCaption << "\" of the program appeared"
                             << (program.Running() ? "" : "; it ended first");

    // Let it reach its loop and draw, then ask it to close as a window manager would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_TRUE(program.Running()) << "the program ended before it was asked to close";
#ifdef _WIN32
    SendDeleteWindow(window);
    const int code = program.WaitMilliseconds(1000);
#else
    SendDeleteWindow(display, window);
    const int code = program.WaitMilliseconds(1000);
    XCloseDisplay(display);
#endif

    ASSERT_NE(-1, code) << "still running a second after the close request";
    EXPECT_EQ(0, code) << "exit code (-1000 - n: ended by signal n)";
}
