// The README's way to end the demo where no window manager runs:
// scripts/close-window.py, run as the README runs it, must end the real demo on
// a private Xvfb as a close button does (exit code 0), and say so with 1 when
// no window of that title is left. Relies on python3 and the built demo.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "child_process.h"
#include "private_x_server.h"

// After GoogleTest: Xlib's macros (None, Bool, Status) would break its headers.
#include "x11_window.h"

namespace {

const char* const kCaption = "Tovik's Umbracast";

} // namespace

TEST(CloseWindowScript, EndsTheDemoAsACloseButtonDoesAndFindsNothingAfter)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    PrivateXServer server;
    ASSERT_TRUE(server.Start()) << "could not start a private Xvfb";
    const std::string display = "DISPLAY=" + server.Name();
    ChildProcess demo;
    ASSERT_TRUE(demo.Start({UMBRACAST_EXE}, {display, "SDL_VIDEODRIVER=x11"}));
    Display* connection = server.Connect();
    ASSERT_NE(nullptr, connection);
    Window window = 0;
    while (!window && demo.Running() && std::chrono::steady_clock::now() < deadline) {
        window = FindWindowByCaption(connection, DefaultRootWindow(connection), kCaption);
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    XCloseDisplay(connection);
    ASSERT_NE(0u, window) << "no window captioned \"" << kCaption << "\" appeared";

    ChildProcess closer;
    ASSERT_TRUE(closer.Start({"python3", UMBRACAST_CLOSE_WINDOW, kCaption}, {display}));
    EXPECT_EQ(0, closer.Wait(30)) << "the script found no window or could not send the request";
    EXPECT_EQ(0, demo.Wait(50)) << "the demo's exit code (-1: still running; -1000 - n: ended by signal n)";

    ChildProcess again;
    ASSERT_TRUE(again.Start({"python3", UMBRACAST_CLOSE_WINDOW, kCaption}, {display}, true));
    EXPECT_EQ(1, again.Wait(30)) << "a window of that title is still there, or the script failed otherwise";
}
