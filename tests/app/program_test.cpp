// The built demo program as a user runs it: started on the test display, it
// opens its window; a window-manager close request ends it with 0. Relies on
// Xlib (on Windows, on Win32 itself) to find the window by name and process id
// and to ask it to close. Each wait is for an event (the window there, a frame
// in it, the program gone) under generous limits, so that a machine many times
// slower (an emulated one) passes too.
#include <gtest/gtest.h>

#include "child_process.h"

#include <chrono>
#include <thread>

#ifdef _WIN32
#include "win32_window.h"
#else
// After gtest: Xlib's macros (None, Bool, Success) would break its headers.
#include "demo_screen.h"
#include "x11_window.h"
#endif

namespace {

const char kCaption[] = "Tovik's Umbracast";

#ifndef _WIN32
// Whether the window shows anything but black: the program has presented a
// frame (floor and cube are lit; a window not yet drawn is black). Other
// windows on the shared display may cover it, so this is no check of the frame.
bool ShowsSomething(Display* display, Window window)
{
    const Screenshot shot = Grab(display, window);
    for (unsigned char value : shot.rgb)
        if (value)
            return true;
    return false;
}
#endif

} // namespace

TEST(UmbracastProgram, WindowCloseRequestEndsItWithExitCodeZero)
{
    // Limits for the start (window and frame) and for the end, within ctest's 120 s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const int endSeconds = 50;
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
    while (!window && program.Running() && std::chrono::steady_clock::now() < deadline) {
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

    // The close request for a program in its loop: on X11 once a frame is
    // shown (or the start's time is up: a covered window may look black; the
    // request waits in the queue either way); Win32 queues the posted request
    // until the loop takes it.
#ifndef _WIN32
    while (program.Running() && std::chrono::steady_clock::now() < deadline && !ShowsSomething(display, window))
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
#endif
    ASSERT_TRUE(program.Running()) << "the program ended before it was asked to close";
#ifdef _WIN32
    SendDeleteWindow(window);
    const int code = program.Wait(endSeconds);
#else
    SendDeleteWindow(display, window);
    const int code = program.Wait(endSeconds);
    XCloseDisplay(display);
#endif

    ASSERT_NE(-1, code) << "still running long after the close request";
    EXPECT_EQ(0, code) << "exit code (-1000 - n: ended by signal n)";
}
