// The real demo program on a private Xvfb: what it presents after about a
// second (read back from the X server), that a close request ends it with 0,
// and a short run under valgrind's memcheck. Relies on the umbracast and
// textures targets being built; does not look inside the program.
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

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// The demo's window once it is mapped and has its client size, or 0.
Window WaitForWindow(Display* display, int seconds, ChildProcess& demo)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < deadline && demo.Running()) {
        const Window window = FindWindowByCaption(display, DefaultRootWindow(display), kCaption);
        XWindowAttributes attributes;
        if (window && XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable)
            return window;
        Sleep(100);
    }
    return 0;
}

std::string DemoEnvironment(const PrivateXServer& server)
{
    return "DISPLAY=" + server.Name();
}

TEST(DemoProgram, ShowsFloorCubeAndShadowAndEndsWithZeroOnClose)
{
    PrivateXServer server;
    ASSERT_TRUE(server.Start()) << "could not start a private Xvfb";
    ChildProcess demo;
    ASSERT_TRUE(demo.Start({UMBRACAST_EXE}, {DemoEnvironment(server), "SDL_VIDEODRIVER=x11"}));
    Display* display = server.Connect();
    ASSERT_NE(nullptr, display);
    const Window window = WaitForWindow(display, 30, demo);
    ASSERT_NE(0u, window) << "no window captioned \"" << kCaption << "\" appeared";
    Sleep(1000);

    ExpectDemoFrame(Grab(display, window));

    SendDeleteWindow(display, window);
    EXPECT_EQ(0, demo.Wait(20)) << "exit code after a close request";
    XCloseDisplay(display);
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Memcheck over start-up, a few seconds of frames and the close: no error
// outside the GL driver, X11 and SDL (valgrind.supp names those).
TEST(DemoProgram, RunsCleanUnderMemcheck)
{
#if defined(UMBRACAST_SANITIZED)
    GTEST_SKIP() << "a sanitizer build cannot run under valgrind";
#endif
    if (std::system("valgrind --version >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "valgrind is not installed (apt-get install valgrind)";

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
    const Window window = WaitForWindow(display, 60, demo);
    ASSERT_NE(0u, window) << "no window under valgrind; log:\n" << ReadFile(log);
    Sleep(3000);
    SendDeleteWindow(display, window);
    const int code = demo.Wait(30);
    XCloseDisplay(display);
    const std::string text = ReadFile(log);
    std::remove(log.c_str());
    EXPECT_EQ(0, code) << "99 means memcheck found errors:\n" << text;
    EXPECT_NE(std::string::npos, text.find("ERROR SUMMARY: 0 errors")) << text;
}

} // namespace
