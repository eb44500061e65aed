// The system on a real Wayland compositor (weston, nested in a private Xvfb):
// the frame read-back checks of the X11 suite run again there, the demo
// program presents its frames and ends with 0 when its close button is
// clicked, and the layer picks its video driver from the displays that are set.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include "demo_screen.h"
#include "weston_session.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

const int kWidth = 640;
const int kHeight = 480;

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A file for a child's output, removed with the object.
struct OutputFile {
    explicit OutputFile(const char* what) : path("/tmp/umbracast-" + std::string(what) + "-" + std::to_string(getpid()))
    {
    }
    ~OutputFile() { std::remove(path.c_str()); }
    std::string path;
};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

testing::AssertionResult Started(WestonSession& weston, bool headless = false)
{
    std::string why;
    if (weston.Start(&why, headless))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << why;
}

// The X11 suite's own frame checks (stencil 0 off the floor, 1 on it, 2 under
// the shadow; the shadow at half the floor's colour) on a Wayland window.
TEST(WaylandFrame, FrameTestsPassOnAWaylandWindow)
{
    WestonSession weston;
    ASSERT_TRUE(Started(weston));
    OutputFile output("wayland-frame");
    ChildProcess frameTests;
    ASSERT_TRUE(frameTests.Start({UMBRACAST_FRAME_TESTS, "--gtest_filter=FrameTest.*"},
                                 Join(weston.WaylandOnly(), {"SDL_VIDEODRIVER=wayland"}), false, output.path));
    const int code = frameTests.Wait(100);
    const std::string text = ReadFile(output.path);
    EXPECT_EQ(0, code) << text;
    EXPECT_EQ(std::string::npos, text.find("[  FAILED  ]")) << text;
    EXPECT_NE(std::string::npos, text.find("[  PASSED  ]")) << text;
    EXPECT_EQ(std::string::npos, text.find("[  PASSED  ] 0 tests")) << "no frame test ran:\n" << text;
}

// The top-left corner of the demo's client area on weston's output: the first
// run of 640 clear-colour pixels whose left and upper neighbours are not (the
// output's panel and background are never pure black, the frame's top row is).
bool FindDemo(const Screenshot& output, int* left, int* top)
{
    const auto black = [&](int x, int y) {
        const unsigned char* p = output.At(x, y);
        return (p[0] | p[1] | p[2]) == 0;
    };
    for (int y = 0; y + kHeight <= output.height; ++y) {
        for (int x = 0; x + kWidth <= output.width; ++x) {
            if (!black(x, y) || (x > 0 && black(x - 1, y)) || (y > 0 && black(x, y - 1)))
                continue;
            int run = 0;
            while (run < kWidth && black(x + run, y))
                ++run;
            if (run == kWidth) {
                *left = x;
                *top = y;
                return true;
            }
        }
    }
    return false;
}

bool SameShot(const Screenshot& a, const Screenshot& b)
{
    return a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// The decoration's close button: the rightmost 32 pixels of the 24-pixel title
// bar above the client area at (left, top).
int CloseButtonX(int left)
{
    return left + kWidth - 16;
}

int CloseButtonY(int top)
{
    return top - 12;
}

// The 16 x 16 square of a shot of the output around the close button's middle
// (empty where it would leave the shot).
Screenshot CloseButtonSquare(const Screenshot& output, int left, int top)
{
    Screenshot square;
    const int x = CloseButtonX(left) - 8;
    const int y = CloseButtonY(top) - 8;
    if (x < 0 || y < 0 || x + 16 > output.width || y + 16 > output.height)
        return square;
    square.width = square.height = 16;
    for (int j = y; j < y + 16; ++j)
        square.rgb.insert(square.rgb.end(), output.At(x, j), output.At(x + 16, j));
    return square;
}

// Every wait is for an event (the frame shown, a newer one, the close button
// drawn, the program gone) under generous limits for the start and for the
// end, together within ctest's 120 s, so that a machine many times slower (an
// emulated one) passes as well.
TEST(WaylandDemo, PresentsFloorCubeAndShadowAndEndsWithZeroWhenItsCloseButtonIsClicked)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const int endSeconds = 50;
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    WestonSession weston;
    ASSERT_TRUE(Started(weston));
    Display* host = XOpenDisplay(weston.HostDisplay().c_str());
    ASSERT_NE(nullptr, host);
    const Window output = DefaultRootWindow(host);
    // What weston's output shows before the demo: the close button, once
    // drawn, differs from it.
    const Screenshot before = Grab(host, output);

    ChildProcess demo;
    ASSERT_TRUE(demo.Start({UMBRACAST_EXE}, Join(weston.WaylandOnly(), {"SDL_VIDEODRIVER=wayland"})));
    int left = 0, top = 0;
    const auto running = [&] { return demo.Running(); };
    // The client area is found afresh in each shot: weston may place the window anew.
    const auto grabDemo = [&] {
        if (!FindDemo(Grab(host, output), &left, &top))
            return Screenshot();
        return Grab(host, output, left, top, kWidth, kHeight);
    };
    Screenshot first;
    ASSERT_TRUE(WaitForDemoFrame(grabDemo, running, deadline, &first))
        << "the demo's frame on weston's output" << (demo.Running() ? "" : " (the demo ended first)");
    SCOPED_TRACE(testing::Message() << "client area at (" << left << ", " << top << ") of the output");

    // Still presenting: the cube turns from frame to frame.
    Screenshot next = first;
    while (SameShot(first, next) && demo.Running() && std::chrono::steady_clock::now() < deadline) {
        pause();
        next = Grab(host, output, left, top, kWidth, kHeight);
    }
    EXPECT_FALSE(SameShot(first, next)) << "the frame stopped changing";

    // The decoration is drawn by the client, maybe after its first frames:
    // wait until the close button's square differs from the bare output.
    const auto buttonDrawn = [&] {
        const Screenshot square = CloseButtonSquare(Grab(host, output), left, top);
        return !square.rgb.empty() && !SameShot(square, CloseButtonSquare(before, left, top));
    };
    while (!buttonDrawn() && demo.Running() && std::chrono::steady_clock::now() < deadline)
        pause();
    ASSERT_TRUE(buttonDrawn()) << "no close button drawn above the client area (without a libdecor plugin, e.g. "
                                  "libdecor-0-plugin-1-cairo, the window has none)";

    ClickOnOutput(host, CloseButtonX(left), CloseButtonY(top));
    EXPECT_EQ(0, demo.Wait(endSeconds)) << "exit code after a click on the close button (-1: still running)";
    XCloseDisplay(host);
}

// The top-left corner of a width x height run of pure blue on the output.
bool FindBlue(const Screenshot& output, int width, int height, int* left, int* top)
{
    const auto blue = [&](int x, int y) {
        const unsigned char* p = output.At(x, y);
        return p[0] == 0 && p[1] == 0 && p[2] == 255;
    };
    for (int y = 0; y + height <= output.height; ++y) {
        for (int x = 0; x + width <= output.width; ++x) {
            if (!blue(x, y) || (x > 0 && blue(x - 1, y)) || (y > 0 && blue(x, y - 1)))
                continue;
            if (blue(x + width - 1, y) && blue(x, y + height - 1) && blue(x + width - 1, y + height - 1)) {
                *left = x;
                *top = y;
                return true;
            }
        }
    }
    return false;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A click, keys typed and the wheel turned on weston's host reach the window
// procedure of a program on the layer as the same messages as on X11 (weston
// lets a test inject through its X11 backend: what the host's XTest makes,
// weston's seat passes on), and its loop waits in GetMessageA meanwhile.
// Screen coordinates are the compositor's own on Wayland, so the wheel's
// lParam is not checked here.
TEST(WaylandInput, ClicksKeysAndTheWheelReachTheWindowProcedure)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    WestonSession weston;
    ASSERT_TRUE(Started(weston));
    Display* host = XOpenDisplay(weston.HostDisplay().c_str());
    ASSERT_NE(nullptr, host);
    OutputFile output("wayland-input");
    ChildProcess probe;
    ASSERT_TRUE(probe.Start({UMBRACAST_INPUT_PROBE}, Join(weston.WaylandOnly(), {"SDL_VIDEODRIVER=wayland"}), false,
                            output.path));
    int left = 0, top = 0;
    const auto shown = [&] {
        return ReadFile(output.path).find("ready\n") != std::string::npos &&
               FindBlue(Grab(host, DefaultRootWindow(host)), 320, 240, &left, &top);
    };
    while (!shown() && probe.Running() && std::chrono::steady_clock::now() < deadline)
        pause();
    ASSERT_TRUE(shown()) << "the probe's window on weston's output\n" << ReadFile(output.path) << weston.Log();
    // The click gives the window the focus (weston's desktop shell), then the keys.
    ClickOnOutput(host, left + 20, top + 10);
    while (ReadFile(output.path).find("WM_LBUTTONUP") == std::string::npos && probe.Running() &&
           std::chrono::steady_clock::now() < deadline)
        pause();
    const auto key = [&](KeySym symbol, bool down) {
        XTestFakeKeyEvent(host, XKeysymToKeycode(host, symbol), down ? True : False, CurrentTime);
        XSync(host, False);
        pause();
    };
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, true);
    key(XK_a, true);
    key(XK_a, false);
    key(XK_Shift_L, false);
    XTestFakeButtonEvent(host, 4, True, CurrentTime);
    XTestFakeButtonEvent(host, 4, False, CurrentTime);
    XSync(host, False);
    pause();
    key(XK_Escape, true);
    key(XK_Escape, false);
    EXPECT_EQ(0, probe.Wait(30)) << "exit code after Esc (-1: still running)";
    XCloseDisplay(host);
    const std::vector<std::string> lines = Lines(ReadFile(output.path));
    const std::vector<std::string> expected = {
        "ready",
        "WM_LBUTTONDOWN 0x1 20,10",
        "WM_LBUTTONUP 0 20,10",
        "WM_KEYDOWN 0x41 0x1e0001",
        "WM_CHAR 0x61 0x1e0001",
        "WM_KEYUP 0x41 0xc01e0001",
        "WM_KEYDOWN 0x10 0x2a0001",
        "WM_KEYDOWN 0x41 0x1e0001",
        "WM_CHAR 0x41 0x1e0001",
        "WM_KEYUP 0x41 0xc01e0001",
        "WM_KEYUP 0x10 0xc02a0001",
        "WM_MOUSEWHEEL 120",
        "WM_KEYDOWN 0x1b 0x10001",
        "WM_CHAR 0x1b 0x10001",
    };
    EXPECT_EQ(lines, expected);
}

struct DriverCase {
    const char* name;
    std::vector<std::string> env;
    const char* driver; // null: no window, only one line saying what to do
    const char* line;   // part of that line
};

TEST(WaylandDriver, LayerUsesWaylandAloneAndX11WhenBothAreSet)
{
    WestonSession weston, seatless;
    ASSERT_TRUE(Started(weston));
    ASSERT_TRUE(Started(seatless, true));
    const std::vector<std::string> wayland = weston.WaylandOnly();
    const std::vector<std::string> noSeat = seatless.WaylandOnly();
    const std::string x11 = "DISPLAY=" + weston.HostDisplay();
    // No X server listens there: its socket number is out of range.
    const std::string deadX11 = "DISPLAY=:99999";
    const char* const noDisplay = "no display: set DISPLAY or WAYLAND_DISPLAY, or run under xvfb-run";
    const char* const noSeatLine = "offers no seat";
    const DriverCase cases[] = {
        {"only WAYLAND_DISPLAY", Join(wayland, {"SDL_VIDEODRIVER"}), "wayland", nullptr},
        {"both set", Join(wayland, {x11, "SDL_VIDEODRIVER"}), "x11", nullptr},
        {"both set, the X server unreachable", Join(wayland, {deadX11, "SDL_VIDEODRIVER"}), "wayland", nullptr},
        {"both set, the user asks for wayland", Join(wayland, {x11, "SDL_VIDEODRIVER=wayland"}), "wayland", nullptr},
        {"only DISPLAY", {x11, "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "x11", nullptr},
        {"WAYLAND_DISPLAY names no compositor", Join(wayland, {"WAYLAND_DISPLAY=no-such-socket", "SDL_VIDEODRIVER"}),
         nullptr, noDisplay},
        // SDL itself would crash inside its start-up on these.
        {"a compositor without a seat", Join(noSeat, {"SDL_VIDEODRIVER"}), nullptr, noSeatLine},
        {"a compositor without a seat, the user asks for wayland", Join(noSeat, {"SDL_VIDEODRIVER=wayland"}), nullptr,
         noSeatLine},
        {"a compositor without a seat, DISPLAY set too", Join(noSeat, {x11, "SDL_VIDEODRIVER"}), "x11", nullptr},
    };
    for (const DriverCase& c : cases) {
        SCOPED_TRACE(c.name);
        OutputFile output("driver-probe");
        ChildProcess probe;
        ASSERT_TRUE(probe.Start({UMBRACAST_DRIVER_PROBE}, c.env, false, output.path));
        const int code = probe.Wait(30);
        const std::string text = ReadFile(output.path);
        if (c.driver) {
            EXPECT_EQ(0, code) << text;
            EXPECT_NE(std::string::npos, text.find("driver=" + std::string(c.driver) + " stencil=8\n")) << text;
        } else {
            EXPECT_EQ(1, code) << "(-1000 - n: ended by signal n) " << text;
            EXPECT_NE(std::string::npos, text.find(c.line)) << text;
            EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << "expected one line: " << text;
        }
    }
}

} // namespace
