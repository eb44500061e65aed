// Display modes on a screen of one mode (Xvfb): only an exact entry of the mode
// list (its size at 32, 16 or 8 bits) is granted, dmFields says which fields
// count (a field named as 0 asks for nothing), the descriptor must be large
// enough to hold the display fields, a test only tests, a granted mode lasts
// until it is ended; and the cursor's display counter.
#include "platform_fixture.h"

#ifndef _WIN32
#include <SDL.h>
#endif

#include <vector>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "input_inject.h"
#include "x11_window.h"
#endif

namespace {

DEVMODEA Mode(int width, int height, WORD size = 148, DWORD bits = 32,
              DWORD fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT)
{
    DEVMODEA mode = {};
    mode.dmSize = size;
    mode.dmPelsWidth = DWORD(width);
    mode.dmPelsHeight = DWORD(height);
    mode.dmBitsPerPel = bits;
    mode.dmFields = fields;
    return mode;
}

DEVMODEA Enumerated(DWORD index, BOOL* found)
{
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    *found = EnumDisplaySettingsA(NULL, index, &mode);
    return mode;
}

DEVMODEA CurrentMode()
{
    BOOL found = FALSE;
    DEVMODEA mode = Enumerated(ENUM_CURRENT_SETTINGS, &found);
    EXPECT_TRUE(found) << "no current display mode";
    return mode;
}

} // namespace

TEST_F(PlatformTest, OnlyAnExactDisplayModeIsGranted)
{
    ASSERT_NE(nullptr, MakeWindow()) << "no display";
#ifdef _WIN32
    struct {
        int w, h;
    } desktop = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
#else
    SDL_DisplayMode desktop;
    ASSERT_EQ(0, SDL_GetDesktopDisplayMode(0, &desktop)) << SDL_GetError();
#endif
    const struct {
        const char* name;
        DEVMODEA mode;
        LONG expected;
    } cases[] = {
        {"the screen's own mode", Mode(desktop.w, desktop.h), DISP_CHANGE_SUCCESSFUL},
        {"the full record size", Mode(desktop.w, desktop.h, sizeof(DEVMODEA)), DISP_CHANGE_SUCCESSFUL},
        {"a smaller mode the screen lacks", Mode(desktop.w / 2, desktop.h / 2), DISP_CHANGE_BADMODE},
        {"one pixel narrower", Mode(desktop.w - 1, desktop.h), DISP_CHANGE_BADMODE},
        {"a record of unknown size", Mode(desktop.w, desktop.h, 100), DISP_CHANGE_BADMODE},
        {"a record of the display fields only", Mode(desktop.w, desktop.h, 124), DISP_CHANGE_SUCCESSFUL},
        {"a record larger than ours", Mode(desktop.w, desktop.h, 220), DISP_CHANGE_SUCCESSFUL},
        {"0 bits named in dmFields keeps the depth", Mode(desktop.w, desktop.h, 148, 0), DISP_CHANGE_SUCCESSFUL},
        {"0 width named in dmFields keeps the width", Mode(0, desktop.h), DISP_CHANGE_SUCCESSFUL},
        {"0 height named in dmFields keeps the height", Mode(desktop.w, 0), DISP_CHANGE_SUCCESSFUL},
        {"0 width keeps the width, a wrong height still counts", Mode(0, desktop.h / 2), DISP_CHANGE_BADMODE},
        {"16 bits", Mode(desktop.w, desktop.h, 148, 16), DISP_CHANGE_SUCCESSFUL},
        {"8 bits", Mode(desktop.w, desktop.h, 148, 8), DISP_CHANGE_SUCCESSFUL},
        {"24 bits, the X depth, is not listed", Mode(desktop.w, desktop.h, 148, 24), DISP_CHANGE_BADMODE},
        {"17 bits", Mode(desktop.w, desktop.h, 148, 17), DISP_CHANGE_BADMODE},
        {"a depth dmFields leaves out does not count",
         Mode(desktop.w, desktop.h, 148, 17, DM_PELSWIDTH | DM_PELSHEIGHT), DISP_CHANGE_SUCCESSFUL},
        {"a wrong height that dmFields names counts", Mode(desktop.w, desktop.h / 2, 148, 32, DM_PELSHEIGHT),
         DISP_CHANGE_BADMODE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DEVMODEA mode = c.mode;
        EXPECT_EQ(c.expected, ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN));
        EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(NULL, 0));
    }
    EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(NULL, 0));

    // CDS_TEST with CDS_FULLSCREEN only tests: the depth in force stays.
    DEVMODEA tested = Mode(desktop.w, desktop.h, 148, 16);
    EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&tested, CDS_TEST | CDS_FULLSCREEN));
    EXPECT_EQ(32u, CurrentMode().dmBitsPerPel) << "a tested mode was put in force";

    // A refused mode leaves later windows windowed.
    DEVMODEA refused = Mode(desktop.w / 2, desktop.h / 2);
    ASSERT_EQ(DISP_CHANGE_BADMODE, ChangeDisplaySettingsA(&refused, CDS_FULLSCREEN));
    HWND hWnd;
    HDC hDC;
    HGLRC hRC;
    ASSERT_TRUE(MakeGLWindow(&hWnd, &hDC, &hRC, 64, 48, WS_POPUP));
#ifdef _WIN32
    // Win32 has no full-screen flag: the screen kept its own mode.
    DEVMODEA current = {};
    current.dmSize = sizeof current;
    ASSERT_TRUE(EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &current));
    EXPECT_EQ(DWORD(desktop.w), current.dmPelsWidth);
    EXPECT_EQ(DWORD(desktop.h), current.dmPelsHeight);
#else
    EXPECT_FALSE(SDL_GetWindowFlags(SDL_GetWindowFromID(SeamSdlWindowId(hWnd))) & SDL_WINDOW_FULLSCREEN);
#endif
}

// What a caller can see of the mode: the list, and the current entry, which
// names a granted mode until ChangeDisplaySettingsA(NULL, 0), whatever else
// happens meanwhile (a Kill that forgets to end it leaves it in force).
TEST_F(PlatformTest, ModeListHasTheScreensSizeAt32_16_8BitsAndAGrantedModeLastsUntilEnded)
{
    const DEVMODEA desktop = CurrentMode();
    EXPECT_EQ(32u, desktop.dmBitsPerPel) << "Win32 reports a 24-bit-deep screen as 32 bits";
    std::vector<DWORD> depths;
    BOOL found = TRUE;
    for (DWORD index = 0; found && index < 1000; ++index) {
        DEVMODEA mode = Enumerated(index, &found);
        if (found && mode.dmPelsWidth == desktop.dmPelsWidth && mode.dmPelsHeight == desktop.dmPelsHeight)
            depths.push_back(mode.dmBitsPerPel);
    }
    EXPECT_FALSE(found) << "the mode list does not end";
    EXPECT_EQ((std::vector<DWORD>{32, 16, 8}), depths) << "depths listed at the screen's size";

    DEVMODEA wanted = Mode(int(desktop.dmPelsWidth), int(desktop.dmPelsHeight), 148, 16);
    ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&wanted, CDS_TEST));
    EXPECT_EQ(32u, CurrentMode().dmBitsPerPel) << "a tested mode came into force";
    ASSERT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(&wanted, CDS_FULLSCREEN));
    EXPECT_EQ(16u, CurrentMode().dmBitsPerPel);
    HWND hWnd = MakeWindow(64, 48, WS_POPUP, WS_EX_APPWINDOW);
    ASSERT_NE(nullptr, hWnd);
    ShowWindow(hWnd, SW_SHOW);
    ASSERT_TRUE(DestroyWindow(hWnd));
    EXPECT_EQ(16u, CurrentMode().dmBitsPerPel) << "the mode ended with a window, not when asked";
    EXPECT_EQ(desktop.dmPelsWidth, CurrentMode().dmPelsWidth);
    EXPECT_EQ(DISP_CHANGE_SUCCESSFUL, ChangeDisplaySettingsA(NULL, 0));
    EXPECT_EQ(32u, CurrentMode().dmBitsPerPel) << "ending the mode did not bring the screen's own back";
}

TEST_F(PlatformTest, CursorShowsWhileItsCounterIsNotNegative)
{
    ASSERT_NE(nullptr, MakeWindow());
    const struct {
        BOOL show;
        int counter;
    } steps[] = {{FALSE, -1}, {FALSE, -2}, {TRUE, -1}, {TRUE, 0}, {TRUE, 1}};
    for (const auto& step : steps) {
        SCOPED_TRACE("counter " + std::to_string(step.counter));
        EXPECT_EQ(step.counter, ShowCursor(step.show));
#ifndef _WIN32
        // Under Wine GetCursorInfo reports the cursor showing whatever the counter.
        EXPECT_EQ(step.counter >= 0 ? SDL_ENABLE : SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
#endif
    }
}

#ifndef _WIN32
// A real box, closed unanswered as a window manager closes it, or left with
// Escape: each gives the answer of its negative button (IDCANCEL where the box
// has Cancel), as Win32's boxes do. Another process plays the user.
TEST_F(PlatformTest, AMessageBoxLeftUnansweredGivesItsNegativeAnswer)
{
    // On an X server of its own: on the suite's shared one another test's
    // window may take the focus, and the box's Escape with it, for good.
    ASSERT_TRUE(PrepareInputDesktop()) << "no private X server";
    ASSERT_NE(nullptr, MakeWindow()) << "no display";
    SeamSetMessageBoxResponder(nullptr);
    const struct {
        const char* name;
        UINT type;
        bool escape;
        int expected;
    } cases[] = {
        {"OK, closed", MB_OK, false, IDOK},
        {"OK and Cancel, closed", MB_OKCANCEL | MB_ICONQUESTION, false, IDCANCEL},
        {"OK and Cancel, Escape", MB_OKCANCEL, true, IDCANCEL},
        {"Yes and No, closed", MB_YESNO | MB_ICONEXCLAMATION, false, IDNO},
        {"Yes and No, Escape", MB_YESNO, true, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The user is a process of its own, started before the box and
        // acting on it until it has gone, however long it takes to appear. A
        // thread of this process inside Xlib or malloc while the box's code
        // runs (SDL may fork to show a box) could leave a lock held for good.
        const pid_t user = fork();
        ASSERT_NE(-1, user);
        if (user == 0) {
            Display* display = XOpenDisplay(nullptr);
            if (!display)
                _exit(1);
            IgnoreXErrors();
            for (;;) {
                Window box = FindWindowByCaption(display, DefaultRootWindow(display), c.name);
                if (box && c.escape) {
                    XSetInputFocus(display, box, RevertToParent, CurrentTime);
                    KeyCode escape = XKeysymToKeycode(display, XK_Escape);
                    XTestFakeKeyEvent(display, escape, True, CurrentTime);
                    XTestFakeKeyEvent(display, escape, False, CurrentTime);
                    XSync(display, False);
                } else if (box) {
                    SendDeleteWindow(display, box);
                }
                usleep(20000);
            }
        }
        int answer = MessageBoxA(NULL, "Left unanswered by the test.", c.name, c.type);
        kill(user, SIGKILL);
        waitpid(user, nullptr, 0);
        EXPECT_EQ(c.expected, answer);
    }
}
#endif
