// weston and its host Xvfb as child processes of the test; the runtime folder
// from mkdtemp (0700, as libwayland wants it).
#include "weston_session.h"

#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {

// Runs a compositor for one test and clicks on its output. Start brings up the host X server
// unless headless, then a runtime folder, then weston, and returns once weston's socket file
// exists. WaylandOnly then points clients at that socket, and ClickOnOutput works through the host
// display. The host screen and weston's output share this one size, so a pixel has the same
// coordinates on both.
const int kOutputWidth = 1280;
const int kOutputHeight = 1024;

} // namespace

WestonSession::Folder::~Folder()
{
    // The path stays empty when Start failed before making the folder. The error_code overload
    // keeps a failed removal from throwing out of the destructor.
    if (!path.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

bool WestonSession::Start(std::string* error, bool headless)
{
    if (!headless && !m_host.Start(std::to_string(kOutputWidth) + "x" + std::to_string(kOutputHeight) + "x24")) {
        *error = "could not start a private Xvfb";
        return false;
    }
    std::string folder = (std::filesystem::temp_directory_path() / "umbracast-weston-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place. The member is set only after success, so the
    // destructor never gets the bare template.
    if (!mkdtemp(folder.data())) {
        *error = "could not make a runtime folder";
        return false;
    }
    m_runtimeDir.path = folder;
    // Two sessions in one process get the same socket name; their separate runtime folders keep
    // them apart.
    m_socket = "umbracast-" + std::to_string(getpid());
    if (!m_weston.Start({"weston", headless ? "--backend=headless-backend.so" : "--backend=x11-backend.so",
                         "--socket=" + m_socket, "--width=" + std::to_string(kOutputWidth),
                         "--height=" + std::to_string(kOutputHeight), "--idle-time=0", "--no-config",
                         "--log=" + m_runtimeDir.path + "/weston.log"},
                        {headless ? "DISPLAY" : "DISPLAY=" + m_host.Name(), "XDG_RUNTIME_DIR=" + m_runtimeDir.path,
                         "WAYLAND_DISPLAY"},
                        true)) {
        *error = "could not start weston";
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const std::filesystem::path socket = std::filesystem::path(m_runtimeDir.path) / m_socket;
    while (!std::filesystem::exists(socket)) {
        // Checked on each round so that an early exit is reported at once with its log, not after
        // the full 30 s.
        if (!m_weston.Running()) {
            *error = "weston ended at start (is Debian's weston installed?); its log:\n" + Log();
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            *error = "weston made no socket within 30 s; its log:\n" + Log();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::vector<std::string> WestonSession::WaylandOnly() const
{
    return {"WAYLAND_DISPLAY=" + m_socket, "XDG_RUNTIME_DIR=" + m_runtimeDir.path, "DISPLAY"};
}

std::string WestonSession::Log() const
{
    std::ifstream in(m_runtimeDir.path + "/weston.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void ClickOnOutput(Display* host, int x, int y)
{
    const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); };
    // Each host motion moves weston's pointer by the difference to the last
    // one, clamped to the output: far corner, then origin, lands it at (0, 0).
    XTestFakeMotionEvent(host, 0, kOutputWidth - 1, kOutputHeight - 1, CurrentTime);
    XFlush(host);
    pause();
    // From (1279, 1023) this is a move by (-1279, -1023), enough to reach the corner from anywhere
    // on the output.
    XTestFakeMotionEvent(host, 0, 0, 0, CurrentTime);
    XFlush(host);
    pause();
    // Both pointers are now at (0, 0), so the relative move equals (x, y).
    XTestFakeMotionEvent(host, 0, x, y, CurrentTime);
    XFlush(host);
    pause();
    XTestFakeButtonEvent(host, 1, True, CurrentTime);
    XFlush(host);
    pause();
    XTestFakeButtonEvent(host, 1, False, CurrentTime);
    XFlush(host);
}
