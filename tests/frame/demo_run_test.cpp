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
#include "demo_camera.h"

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include "x11_window.h"

#include <X11/Xutil.h>

namespace {

const char* const kCaption = "Tovik's Umbracast";
const int kWidth = 640;
const int kHeight = 480;

typedef std::chrono::steady_clock Clock;

void Sleep(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

// An Xvfb of our own, so windows of tests running alongside cannot cover ours.
class PrivateXServer {
public:
    bool Start()
    {
        int fds[2];
        if (pipe(fds) != 0)
            return false;
        fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        const bool started = m_server.Start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                             "1280x1024x24", "-noreset", "-nolisten", "tcp"},
                                            {}, true);
        close(fds[1]);
        std::string number;
        char c;
        // Xvfb writes the display number and a newline once it accepts clients.
        while (started && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty())
            return false;
        m_name = ":" + number;
        return true;
    }
    const std::string& Name() const { return m_name; }
    // A connection on which a window that vanishes mid-walk is no error: SDL
    // makes and destroys a small probe window of its own while it starts GL.
    Display* Connect() const
    {
        Display* display = XOpenDisplay(m_name.c_str());
        if (display)
            IgnoreXErrors();
        return display;
    }

private:
    ChildProcess m_server;
    std::string m_name;
};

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

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb; // top row first

    const unsigned char* At(int x, int y) const { return &rgb[(y * width + x) * 3]; }
    // Mean brightness (0..255) of a square around (x, y).
    double Mean(int x, int y, int radius) const
    {
        double sum = 0;
        int n = 0;
        for (int j = y - radius; j <= y + radius; ++j)
            for (int i = x - radius; i <= x + radius; ++i)
                if (i >= 0 && j >= 0 && i < width && j < height) {
                    const unsigned char* p = At(i, j);
                    sum += (p[0] + p[1] + p[2]) / 3.0;
                    ++n;
                }
        return n ? sum / n : 0;
    }
};

Screenshot Grab(Display* display, Window window)
{
    Screenshot shot;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return shot;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.width = attributes.width;
    shot.height = attributes.height;
    shot.rgb.resize(shot.width * shot.height * 3);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* p = &shot.rgb[(y * shot.width + x) * 3];
            p[0] = (pixel & image->red_mask) >> 16;
            p[1] = (pixel & image->green_mask) >> 8;
            p[2] = pixel & image->blue_mask;
        }
    }
    XDestroyImage(image);
    return shot;
}

// Where the demo's camera puts a world point, in window pixels from the top left.
void ToWindow(double x, double y, double z, int* wx, int* wy)
{
    const DemoWindowPoint p = DemoCameraToWindow(x, y, z);
    *wx = static_cast<int>(p.x);
    *wy = static_cast<int>(kHeight - p.y);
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

    const Screenshot shot = Grab(display, window);
    ASSERT_EQ(kWidth, shot.width);
    ASSERT_EQ(kHeight, shot.height);

    int x, y;
    EXPECT_LT(shot.Mean(20, 20, 10), 1.0) << "background above the floor: the clear colour";
    ToWindow(0, 3.6, 0, &x, &y);
    EXPECT_LT(shot.Mean(x, y, 3), 1.0) << "background above the cube at (" << x << ", " << y << ")";
    ToWindow(0, 2.7, 1, &x, &y);
    EXPECT_GT(shot.Mean(x, y, 4), 20.0) << "the lit cube's front, over the background, at (" << x << ", " << y << ")";
    ToWindow(3.5, 0, 4.5, &x, &y);
    const double openFloor = shot.Mean(x, y, 12);
    EXPECT_GT(openFloor, 30.0) << "open floor at (" << x << ", " << y << ")";
    // The cube centre's shadow at (-3.64, 0, -3.64) against the unshadowed
    // floor mirrored across x; a shadow halves the floor.
    ToWindow(-3.6364, 0, -3.6364, &x, &y);
    const double shadow = shot.Mean(x, y, 6);
    ToWindow(3.6364, 0, -3.6364, &x, &y);
    const double lit = shot.Mean(x, y, 6);
    EXPECT_GT(lit, 30.0) << "unshadowed floor at (" << x << ", " << y << ")";
    EXPECT_LT(shadow, 0.7 * lit) << "shadowed floor " << shadow << " against unshadowed " << lit;
    EXPECT_GT(shadow, 0.3 * lit) << "darkened more than once: " << shadow << " against " << lit;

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
