// The real demo program on a private Xvfb: what it presents (read back from
// the X server), that a close request ends it with 0, and a short run under
// valgrind's memcheck. Relies on the umbracast and textures targets being
// built; does not look inside the program. Every wait is for an event (the
// window mapped, a frame shown, the program gone) under generous limits, so a
// machine many times slower (an emulated one) passes as well.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "child_process.h"
#include "private_x_server.h"

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include "demo_screen.h"
#include "x11_window.h"

namespace {

const char* const kCaption = "Tovik's Umbracast";

typedef std::chrono::steady_clock Clock;

// Limits for a program's start (window and frames) and for its end after the
// close request, together within ctest's 120 s.
const std::chrono::seconds kStartLimit(60);
const int kEndSeconds = 50;

// The demo's window once it is mapped and has its client size, or 0.
Window WaitForWindow(Display* display, Clock::time_point deadline, ChildProcess& demo)
{
    while (Clock::now() < deadline && demo.Running()) {
        const Window window = FindWindowByCaption(display, DefaultRootWindow(display), kCaption);
        XWindowAttributes attributes;
        if (window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return window;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

// The demo's frame in its window, waited for; the shot goes to *shot.
testing::AssertionResult WaitForFrame(Display* display, Window window, ChildProcess& demo, Clock::time_point deadline,
                                      Screenshot* shot)
{
    return WaitForDemoFrame([&] { return Grab(display, window); }, [&] { return demo.Running(); }, deadline, shot);
}

std::string DemoEnvironment(const PrivateXServer& server)
{
    return "DISPLAY=" + server.Name();
}

TEST(DemoProgram, ShowsFloorCubeAndShadowAndEndsWithZeroOnClose)
{
    const Clock::time_point deadline = Clock::now() + kStartLimit;
    PrivateXServer server;
    ASSERT_TRUE(server.Start()) << "could not start a private Xvfb";
    ChildProcess demo;
    ASSERT_TRUE(demo.Start({UMBRACAST_EXE}, {DemoEnvironment(server), "SDL_VIDEODRIVER=x11"}));
    Display* display = server.Connect();
    ASSERT_NE(nullptr, display);
    const Window window = WaitForWindow(display, deadline, demo);
    ASSERT_NE(0u, window) << "no window captioned \"" << kCaption << "\" appeared";

    Screenshot shot;
    EXPECT_TRUE(WaitForFrame(display, window, demo, deadline, &shot));

    SendDeleteWindow(display, window);
    EXPECT_EQ(0, demo.Wait(kEndSeconds)) << "exit code after a close request (-1: still running)";
    XCloseDisplay(display);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Memcheck over start-up, frames until two different ones have been shown
// (the loop has gone round) and the close: no error outside the GL driver,
// X11 and SDL (valgrind.supp names those).
TEST(DemoProgram, RunsCleanUnderMemcheck)
{
#if defined(UMBRACAST_SANITIZED)
    GTEST_SKIP() << "a sanitizer build cannot run under valgrind";
#endif
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed (apt-get install valgrind)";

    const Clock::time_point deadline = Clock::now() + kStartLimit;
    PrivateXServer server;
    ASSERT_TRUE(server.Start()) << "could not start a private Xvfb";
    const std::string log = "/tmp/umbracast-memcheck-" + std::to_string(getpid()) + ".log";
    ChildProcess demo;
    ASSERT_TRUE(
        demo.Start({"valgrind", "--tool=memcheck", "--error-exitcode=99", "--leak-check=no", "--track-origins=yes",
                    "--suppressions=" UMBRACAST_VALGRIND_SUPP, "--log-file=" + log, UMBRACAST_EXE},
                   {DemoEnvironment(server), "SDL_VIDEODRIVER=x11"}));
    Display* display = server.Connect();
    ASSERT_NE(nullptr, display);
    const Window window = WaitForWindow(display, deadline, demo);
    ASSERT_NE(0u, window) << "no window under valgrind; log:\n" << ReadFile(log);
    Screenshot first, next;
    EXPECT_TRUE(WaitForFrame(display, window, demo, deadline, &first));
    while (demo.Running() && Clock::now() < deadline && (next = Grab(display, window)).rgb == first.rgb)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(first.rgb, next.rgb) << "no second frame under valgrind";
    SendDeleteWindow(display, window);
    const int code = demo.Wait(kEndSeconds);
    XCloseDisplay(display);
    const std::string text = ReadFile(log);
    std::remove(log.c_str());
    EXPECT_EQ(0, code) << "99 means memcheck found errors:\n" << text;
    EXPECT_NE(std::string::npos, text.find("ERROR SUMMARY: 0 errors")) << text;
}

} // namespace
