// Classes and windows: creation messages and the client size through the
// frame round trip, showing and destroying, class registration rules, and
// handles that go stale with their object (also when the slot is reused).
#include "platform_fixture.h"

#ifndef _WIN32
#include <SDL.h>
#endif

namespace {

struct StyleCase {
    const char* name;
    DWORD style;
    DWORD exStyle;
};

const StyleCase kStyles[] = {
    {"windowed", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE},
    {"full-screen popup", WS_POPUP, WS_EX_APPWINDOW},
    {"caption without sizing frame", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 0},
};

} // namespace

// An overlapped window made without WS_VISIBLE hears only WM_NCCREATE and
// WM_CREATE while it is made; its first WM_SIZE (the client size) and WM_MOVE
// come with its first show. A popup hears them at once, inside the creation.
// (Win32 also sends size-limit and non-client messages that the layer does not
// model and no caller here handles: only the modelled ones are compared.)
TEST_F(PlatformTest, CreationSendsOnlyCreateMessagesAndTheFirstShowSendsTheClientSize)
{
    for (const StyleCase& c : kStyles) {
        SCOPED_TRACE(c.name);
        const bool popup = (c.style & WS_POPUP) != 0;
        g_received.clear();
        HWND hWnd = MakeWindow(640, 480, c.style, c.exStyle);
        ASSERT_NE(nullptr, hWnd);
        std::vector<std::string> created = {"WM_NCCREATE", "WM_CREATE"};
        if (popup)
            created.insert(created.end(), {"WM_SIZE", "WM_MOVE"});
        EXPECT_EQ(created, ReceivedNames(kModelledMessages));
        std::vector<Received> sizing = g_received;

        RECT client = {};
        ASSERT_TRUE(GetClientRect(hWnd, &client));
        EXPECT_EQ(640, client.right - client.left);
        EXPECT_EQ(480, client.bottom - client.top);

        // The SDL window made later has exactly that client size.
        PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
        HDC hDC = GetDC(hWnd);
        ASSERT_TRUE(SetPixelFormat(hDC, ChoosePixelFormat(hDC, &pfd), &pfd));
        int width = 0, height = 0;
#ifdef _WIN32
        ASSERT_TRUE(GetClientRect(hWnd, &client));
        width = client.right - client.left;
        height = client.bottom - client.top;
#else
        SDL_GetWindowSize(SDL_GetWindowFromID(SeamSdlWindowId(hWnd)), &width, &height);
#endif
        EXPECT_EQ(640, width);
        EXPECT_EQ(480, height);

        g_received.clear();
        ShowWindow(hWnd, SW_SHOW);
        std::vector<std::string> shown;
        if (!popup)
            shown = {"WM_SIZE", "WM_MOVE"};
        EXPECT_EQ(shown, ReceivedNames({WM_SIZE, WM_MOVE}));
        sizing.insert(sizing.end(), g_received.begin(), g_received.end());
        for (const Received& r : sizing) {
            if (r.message != WM_SIZE)
                continue;
            EXPECT_EQ(hWnd, r.hWnd) << "the procedure got a different handle than CreateWindowExA returned";
            EXPECT_EQ(WPARAM(SIZE_RESTORED), r.wParam);
            EXPECT_EQ(640, LOWORD(r.lParam)) << "WM_SIZE width";
            EXPECT_EQ(480, HIWORD(r.lParam)) << "WM_SIZE height";
        }
        EXPECT_TRUE(DestroyWindow(hWnd));
    }
}

// What GetWindowLongA and GetClassLongA(Ptr) report: the styles and the class
// cursor asked for, plus what Win32 gives every top-level window (clipping
// against siblings; a caption for one that is not a popup; the raised edge for
// one with a frame, and only then) and what the window's state adds (visible).
TEST_F(PlatformTest, StylesAreReportedAsWin32StoresThem)
{
    const struct {
        const char* name;
        DWORD style;
        DWORD exStyle;
        DWORD reported;
        DWORD exReported;
    } cases[] = {
        {"overlapped window clipping children", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, WS_EX_APPWINDOW,
         WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | WS_CLIPSIBLINGS, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE},
        {"popup asking for a raised edge", WS_POPUP, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, WS_POPUP | WS_CLIPSIBLINGS,
         WS_EX_APPWINDOW},
        {"bare overlapped window", WS_OVERLAPPED, WS_EX_APPWINDOW, WS_CAPTION | WS_CLIPSIBLINGS,
         WS_EX_APPWINDOW | WS_EX_WINDOWEDGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hWnd = CreateWindowExA(c.exStyle, "Test", "t", c.style, 0, 0, 100, 100, NULL, NULL, NULL, NULL);
        ASSERT_NE(nullptr, hWnd);
        EXPECT_EQ(c.reported, DWORD(GetWindowLongA(hWnd, GWL_STYLE))) << std::hex << "style";
        EXPECT_EQ(c.exReported, DWORD(GetWindowLongA(hWnd, GWL_EXSTYLE))) << std::hex << "extended style";
        EXPECT_EQ(DWORD(CS_HREDRAW | CS_VREDRAW | CS_OWNDC), GetClassLongA(hWnd, GCL_STYLE));
        EXPECT_EQ(ULONG_PTR(CS_HREDRAW | CS_VREDRAW | CS_OWNDC), GetClassLongPtrA(hWnd, GCL_STYLE));
        EXPECT_EQ(LoadCursorA(NULL, IDC_ARROW), HCURSOR(GetClassLongPtrA(hWnd, GCLP_HCURSOR))) << "class cursor";
        ShowWindow(hWnd, SW_SHOW);
        EXPECT_EQ(c.reported | WS_VISIBLE, DWORD(GetWindowLongA(hWnd, GWL_STYLE))) << std::hex << "shown";
        EXPECT_TRUE(DestroyWindow(hWnd));
    }
}

// Win32 keeps a new window that the user can size within the screen plus its
// frame (its maximum tracking size): asked for a client area as large as the
// screen, an overlapped window keeps the width (the side frames fit) but not
// the height (the caption does not), while a popup keeps all of it.
TEST_F(PlatformTest, ANewOverlappedWindowLargerThanTheScreenIsShrunkToItAndAPopupIsNot)
{
    DEVMODEA screen = {};
    screen.dmSize = sizeof screen;
    ASSERT_TRUE(EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &screen));
    const int width = int(screen.dmPelsWidth);
    const int height = int(screen.dmPelsHeight);
    const struct {
        const char* name;
        DWORD style;
        DWORD exStyle;
        bool shrinks;
    } cases[] = {
        {"overlapped", WS_OVERLAPPEDWINDOW, WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, true},
        {"popup", WS_POPUP, WS_EX_APPWINDOW, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND hWnd = MakeWindow(width, height, c.style, c.exStyle);
        ASSERT_NE(nullptr, hWnd);
        RECT client = {};
        ASSERT_TRUE(GetClientRect(hWnd, &client));
        EXPECT_EQ(width, client.right) << "client width";
        if (c.shrinks) {
            EXPECT_LT(client.bottom, height) << "client height";
            EXPECT_GT(client.bottom, height - 50) << "shrunk by more than a caption";
        } else {
            EXPECT_EQ(height, client.bottom) << "client height";
        }
        ASSERT_TRUE(DestroyWindow(hWnd));
    }
}

TEST_F(PlatformTest, CreationMessagesReachTheProcedureWithTheCreateParameters)
{
    int parameter = 0;
    LPVOID seen = nullptr;
    g_answer = [&seen](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_CREATE)
            seen = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
        return DefWindowProcA(hWnd, message, wParam, lParam);
    };
    HWND hWnd = CreateWindowExA(0, "Test", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, NULL, &parameter);
    ASSERT_NE(nullptr, hWnd);
    EXPECT_EQ(&parameter, seen);
}

TEST_F(PlatformTest, RefusedCreationMessagesLeaveNoWindow)
{
    struct Case {
        const char* name;
        UINT refused;
        LRESULT answer;
    };
    const Case cases[] = {{"WM_NCCREATE answered FALSE", WM_NCCREATE, FALSE}, {"WM_CREATE answered -1", WM_CREATE, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_answer = [&c](HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
            return message == c.refused ? c.answer : DefWindowProcA(hWnd, message, wParam, lParam);
        };
        EXPECT_EQ(nullptr, MakeWindow());
        EXPECT_EQ(0, SeamLive().windows);
    }
}

// The first show, in the order the modelled messages come (Win32 sends
// position-change, non-client, erase and cursor messages among them too).
TEST_F(PlatformTest, ShowWindowReportsThePreviousVisibilityAndActivatesOnce)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    g_received.clear();
    EXPECT_FALSE(ShowWindow(hWnd, SW_SHOW)) << "a hidden window was reported visible";
    EXPECT_TRUE(IsWindowVisible(hWnd));
    std::vector<std::string> expected = {"WM_SHOWWINDOW", "WM_ACTIVATEAPP", "WM_ACTIVATE",
                                         "WM_SETFOCUS",   "WM_SIZE",        "WM_MOVE"};
    EXPECT_EQ(expected, ReceivedNames(kModelledMessages));
#ifndef _WIN32
    EXPECT_TRUE(SDL_GetWindowFlags(SDL_GetWindowFromID(SeamSdlWindowId(hWnd))) & SDL_WINDOW_SHOWN)
        << "the SDL window was not mapped";
#endif

    g_received.clear();
    EXPECT_TRUE(ShowWindow(hWnd, SW_SHOW)) << "a visible window was reported hidden";
    EXPECT_TRUE(g_received.empty()) << "showing a shown window sent " << ReceivedNames().size() << " messages";
    EXPECT_EQ(hWnd, SetFocus(hWnd)) << "the shown window does not have the focus";
}

// A shown window minimised, restored and destroyed: the focus leaves before
// the minimise and comes back before the reactivation; a destroyed active
// window gives up activation and focus first.
TEST_F(PlatformTest, MinimiseRestoreAndDestroyOfTheActiveWindowMoveFocusAndActivation)
{
    HWND hWnd = MakeWindow(320, 240);
    ASSERT_NE(nullptr, hWnd);
    ShowWindow(hWnd, SW_SHOW);
    const std::vector<UINT> watched = {WM_SIZE,     WM_MOVE,      WM_ACTIVATE, WM_ACTIVATEAPP,
                                       WM_SETFOCUS, WM_KILLFOCUS, WM_DESTROY,  WM_NCDESTROY};
    const struct {
        const char* name;
        WPARAM command;
        std::vector<std::string> messages;
        bool minimised;
    } steps[] = {
        {"minimise", SC_MINIMIZE, {"WM_KILLFOCUS", "WM_MOVE", "WM_SIZE"}, true},
        {"restore", SC_RESTORE, {"WM_MOVE", "WM_SIZE", "WM_SETFOCUS", "WM_ACTIVATE"}, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        g_received.clear();
        EXPECT_EQ(0, SendMessageA(hWnd, WM_SYSCOMMAND, step.command, 0));
        EXPECT_EQ(step.messages, ReceivedNames(watched));
        RECT client = {};
        ASSERT_TRUE(GetClientRect(hWnd, &client));
        EXPECT_EQ(step.minimised ? 0 : 320, client.right) << "client width";
        EXPECT_EQ(step.minimised, (DWORD(GetWindowLongA(hWnd, GWL_STYLE)) & WS_MINIMIZE) != 0) << "WS_MINIMIZE";
        EXPECT_EQ(step.minimised ? nullptr : hWnd, GetFocus());
        for (const Received& r : g_received) {
            if (r.message == WM_SIZE) {
                EXPECT_EQ(WPARAM(step.minimised ? SIZE_MINIMIZED : SIZE_RESTORED), r.wParam);
                EXPECT_EQ(step.minimised ? 0 : 320, LOWORD(r.lParam));
            }
        }
    }

    g_received.clear();
    ASSERT_TRUE(DestroyWindow(hWnd));
    std::vector<std::string> destroyed = {"WM_ACTIVATE", "WM_ACTIVATEAPP", "WM_KILLFOCUS", "WM_DESTROY",
                                          "WM_NCDESTROY"};
    EXPECT_EQ(destroyed, ReceivedNames(watched));
    ASSERT_FALSE(g_received.empty());
    EXPECT_EQ(WPARAM(WA_INACTIVE), g_received[0].wParam);
    EXPECT_EQ(nullptr, GetFocus());
}

TEST_F(PlatformTest, DestroyWindowSendsDestroyMessagesPostsNoQuitAndStalesTheHandle)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    HDC hDC = GetDC(hWnd);
    g_received.clear();
    ASSERT_TRUE(DestroyWindow(hWnd));
    std::vector<std::string> expected = {"WM_DESTROY", "WM_NCDESTROY"};
    EXPECT_EQ(expected, ReceivedNames());
    MSG msg = {};
    EXPECT_FALSE(PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) << "DestroyWindow posted message " << msg.message;

    // Every call with the stale handles fails the way Windows fails.
    PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
    RECT rect = {};
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_FALSE(DestroyWindow(hWnd));
    EXPECT_EQ(nullptr, GetDC(hWnd));
    EXPECT_EQ(0, ReleaseDC(hWnd, hDC));
    EXPECT_FALSE(ShowWindow(hWnd, SW_SHOW));
    EXPECT_FALSE(GetClientRect(hWnd, &rect));
    EXPECT_FALSE(PostMessageA(hWnd, WM_USER, 0, 0));
    EXPECT_EQ(0, ChoosePixelFormat(hDC, &pfd));
    EXPECT_FALSE(SetPixelFormat(hDC, 1, &pfd));
    EXPECT_EQ(nullptr, wglCreateContext(hDC));
    g_received.clear();
    SendMessageA(hWnd, WM_USER, 0, 0);
    EXPECT_TRUE(g_received.empty()) << "a message reached the procedure through a stale handle";
}

TEST_F(PlatformTest, HandleOfADestroyedWindowDoesNotReachItsSlotsNextWindow)
{
    HWND first = MakeWindow();
    ASSERT_NE(nullptr, first);
    HDC firstDC = GetDC(first);
    ASSERT_TRUE(DestroyWindow(first));
    HWND second = MakeWindow();
    ASSERT_NE(nullptr, second);
    HDC secondDC = GetDC(second);

    EXPECT_NE(first, second);
    EXPECT_NE(firstDC, secondDC);
    EXPECT_FALSE(DestroyWindow(first));
    EXPECT_EQ(0, ReleaseDC(second, firstDC));
    EXPECT_TRUE(IsWindow(second)) << "the stale handle destroyed the new window";
    // Handles of one kind do not pass for another.
    EXPECT_EQ(0, ReleaseDC(second, reinterpret_cast<HDC>(second)));
    EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(secondDC)));
    EXPECT_EQ(1, ReleaseDC(second, secondDC));
}

TEST_F(PlatformTest, ClassRegistrationFollowsTheModuleAndNameRules)
{
    HINSTANCE module = GetModuleHandleA(NULL);
    ASSERT_NE(nullptr, module);
    EXPECT_EQ(module, GetModuleHandleA(NULL)) << "the module handle is not fixed";

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = RecordingProc;
    windowClass.hInstance = module;
    windowClass.lpszClassName = "OpenGL";
    EXPECT_NE(0, RegisterClassA(&windowClass));
    windowClass.lpszClassName = "opengl";
    EXPECT_EQ(0, RegisterClassA(&windowClass)) << "names must compare case-insensitively";

    HWND hWnd = CreateWindowExA(0, "OPENGL", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, module, NULL);
    ASSERT_NE(nullptr, hWnd) << "the class was not found by a differently cased name";
    EXPECT_EQ(nullptr,
              CreateWindowExA(0, "NoSuchClass", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, NULL, NULL, module, NULL));

    HINSTANCE foreign = reinterpret_cast<HINSTANCE>(uintptr_t(0x1234));
    EXPECT_FALSE(UnregisterClassA("NoSuchClass", module));
    EXPECT_FALSE(UnregisterClassA("OpenGL", foreign)) << "another module's instance unregistered the class";
    EXPECT_FALSE(UnregisterClassA("OpenGL", module)) << "unregistered while a window of the class exists";
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_TRUE(UnregisterClassA("OpenGL", module));
    EXPECT_FALSE(UnregisterClassA("OpenGL", module)) << "unregistered twice";
    windowClass.lpszClassName = "OpenGL";
    EXPECT_NE(0, RegisterClassA(&windowClass)) << "the name stayed taken after unregistration";
}

TEST_F(PlatformTest, DefaultCloseDestroysTheWindowFromInsideTheProcedure)
{
    HWND hWnd = MakeWindow();
    ASSERT_NE(nullptr, hWnd);
    g_received.clear();
    // The procedure's default handling destroys the window while the layer is
    // still inside its own call: nothing may touch the freed record afterwards.
    EXPECT_EQ(0, SendMessageA(hWnd, WM_SYSCOMMAND, SC_CLOSE | 0x2, 0));
    std::vector<std::string> expected = {"WM_SYSCOMMAND", "WM_CLOSE", "WM_DESTROY", "WM_NCDESTROY"};
    EXPECT_EQ(expected, ReceivedNames());
    EXPECT_FALSE(IsWindow(hWnd));
    EXPECT_EQ(0, SeamLive().windows);
}
