// The built demo program as a user runs it: started on the test display, it
// opens its window; a window-manager close request ends it promptly with 0.
// Relies on Xlib to find the window by name and process id and to ask it to close.
#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, Success) would break its headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

const char kCaption[] = "Tovik's Umbracast";

// Other tests' windows come and go while the tree is walked: a window gone
// between listing and asking is no reason to end this process.
int IgnoreXError(Display*, XErrorEvent*)
{
    return 0;
}

// The program, killed and reaped whatever way the test leaves, and killed by
// the kernel should this process die first, so it can never outlive the test.
class Program {
public:
    bool Start(const char* path)
    {
        m_pid = fork();
        if (m_pid == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            char* argv[] = {const_cast<char*>(path), nullptr};
            execv(path, argv);
            _exit(127);
        }
        return m_pid > 0;
    }
    pid_t Pid() const { return m_pid; }
    // True once it has ended; its wait status is in WaitStatus().
    bool Ended()
    {
        if (m_pid > 0 && waitpid(m_pid, &m_status, WNOHANG) == m_pid)
            m_pid = -1;
        return m_pid <= 0;
    }
    int WaitStatus() const { return m_status; }
    ~Program()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, &m_status, 0);
        }
    }

private:
    pid_t m_pid = -1;
    int m_status = 0;
};

long WindowPid(Display* display, Window window)
{
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data && format == 32 && count == 1)
        pid = *reinterpret_cast<long*>(data);
    if (data)
        XFree(data);
    return pid;
}

// Other tests may show windows of the same name on this display: match the pid too.
Window FindProgramWindow(Display* display, Window parent, pid_t pid)
{
    Window root = 0;
    Window parentOut = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, parent, &root, &parentOut, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i) {
        char* name = nullptr;
        if (XFetchName(display, children[i], &name) && name) {
            if (std::strcmp(name, kCaption) == 0 && WindowPid(display, children[i]) == pid)
                found = children[i];
            XFree(name);
        }
        if (!found)
            found = FindProgramWindow(display, children[i], pid);
    }
    if (children)
        XFree(children);
    return found;
}

void SendDeleteWindow(Display* display, Window window)
{
    XEvent event;
    std::memset(&event, 0, sizeof event);
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
}

} // namespace

TEST(UmbracastProgram, WindowCloseRequestEndsItWithinASecondAndExitCodeZero)
{
    Display* display = XOpenDisplay(nullptr);
    ASSERT_NE(nullptr, display) << "no X display; run through ./test.sh";
    XSetErrorHandler(IgnoreXError);

    Program program;
    ASSERT_TRUE(program.Start(UMBRACAST_EXE)) << UMBRACAST_EXE;
    Window window = 0;
    auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!window && !program.Ended() && std::chrono::steady_clock::now() < giveUp) {
        window = FindProgramWindow(display, DefaultRootWindow(display), program.Pid());
        if (!window)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_NE(0u, window) << "no window \"" << kCaption << "\" of the program appeared"
                          << (program.Ended() ? "; it ended first" : "");

    // Let it reach its loop and draw, then ask it to close as a window manager would.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_FALSE(program.Ended()) << "the program ended before it was asked to close";
    SendDeleteWindow(display, window);
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (!program.Ended() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    XCloseDisplay(display);

    ASSERT_TRUE(program.Ended()) << "still running a second after the close request";
    ASSERT_TRUE(WIFEXITED(program.WaitStatus())) << "ended by signal " << WTERMSIG(program.WaitStatus());
    EXPECT_EQ(0, WEXITSTATUS(program.WaitStatus()));
}
