// The demo's window procedure on a real window: size changes reach Resize (also
// the first one, which the first show sends inside Create), a close only posts the
// quit, screen-saver commands are swallowed, everything else (activation too) is defaulted.
// Default handling is watched through the linker (--wrap=DefWindowProcA).
#include "app.h"
#include "glwindow.h"
#include "test_seam.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <vector>

struct DefaultCall {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
static std::vector<DefaultCall> g_defaultCalls;

#ifdef _WIN32
// The real <windows.h> declares the call dllimport: callers load it from the
// import slot __imp_DefWindowProcA, so that slot's name is the one wrapped.
typedef LRESULT(WINAPI* DefWindowProcCall)(HWND, UINT, WPARAM, LPARAM);
extern "C" DefWindowProcCall __real___imp_DefWindowProcA;

static LRESULT WINAPI __real_DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return __real___imp_DefWindowProcA(hWnd, message, wParam, lParam);
}
#else
extern "C" LRESULT WINAPI __real_DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
#endif

extern "C" LRESULT WINAPI __wrap_DefWindowProcA(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_defaultCalls.push_back({hWnd, message, wParam, lParam});
    return __real_DefWindowProcA(hWnd, message, wParam, lParam);
}

#ifdef _WIN32
extern "C" {
DefWindowProcCall __wrap___imp_DefWindowProcA = __wrap_DefWindowProcA;
}
#endif

namespace {

// Takes posted messages until the queue is empty or a WM_QUIT comes.
bool TakeQuit(WPARAM* code)
{
    MSG msg = {};
    for (int i = 0; i < 1000; ++i) {
        if (!PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            return false;
        if (msg.message == WM_QUIT) {
            *code = msg.wParam;
            return true;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return false;
}

class WndProcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeamReset();
        SeamSetMessageBoxResponder([](const char*, const char*, UINT) { return IDNO; });
    }
    void TearDown() override { SeamReset(); }
};

struct SizeDuringCreate {
    bool seen;
    bool contextCurrent;
    int width;
    int height;
    GLint viewport[4];
};
SizeDuringCreate g_sizeDuringCreate;

LRESULT CALLBACK ProbeProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SIZE || g_sizeDuringCreate.seen)
        return WndProc(hWnd, message, wParam, lParam);
    g_sizeDuringCreate.seen = true;
    g_sizeDuringCreate.contextCurrent = wglGetCurrentContext() != NULL;
    LRESULT result = WndProc(hWnd, message, wParam, lParam);
    g_sizeDuringCreate.width = g_window->m_width;
    g_sizeDuringCreate.height = g_window->m_height;
    glGetIntegerv(GL_VIEWPORT, g_sizeDuringCreate.viewport);
    return result;
}

struct ProcCase {
    const char* name;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;
    bool defaulted;
    bool quits;
    int width; // expected m_width afterwards, -1: unchanged
    int height;
};

} // namespace

// The windowed window is made hidden, so its first WM_SIZE comes with the first
// show, inside Create but with the context already current: Resize fits the
// viewport right then. A full-screen popup hears its first WM_SIZE while it is
// made, before any context exists: Resize only records the size, and Create
// fits the viewport itself once the context is current.
TEST_F(WndProcTest, FirstSizeMessageComesInsideCreateAndTheViewportFitsEitherWay)
{
    DEVMODEA screen = {};
    screen.dmSize = sizeof screen;
    ASSERT_TRUE(EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &screen));
    const struct {
        const char* name;
        bool fullscreen;
        int width;
        int height;
    } cases[] = {
        {"windowed", false, 320, 200},
        {"full screen at the screen's size", true, int(screen.dmPelsWidth), int(screen.dmPelsHeight)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SeamReset();
        g_sizeDuringCreate = {false, false, 0, 0, {-1, -1, -1, -1}};
        ASSERT_TRUE(g_window->Create("Tovik's Umbracast", c.width, c.height, 32, c.fullscreen, false,
                                     GetModuleHandleA(NULL), ProbeProc))
            << g_window->ErrorText();
        ASSERT_TRUE(g_sizeDuringCreate.seen) << "the platform sent no WM_SIZE during creation";
        EXPECT_EQ(!c.fullscreen, g_sizeDuringCreate.contextCurrent) << "a context was current at the first WM_SIZE";
        EXPECT_EQ(c.width, g_sizeDuringCreate.width);
        EXPECT_EQ(c.height, g_sizeDuringCreate.height);
        if (!c.fullscreen) {
            EXPECT_EQ(c.width, g_sizeDuringCreate.viewport[2]) << "Resize from the first WM_SIZE missed the context";
            EXPECT_EQ(c.height, g_sizeDuringCreate.viewport[3]);
        }
        GLint viewport[4] = {-1, -1, -1, -1};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(c.width, viewport[2]);
        EXPECT_EQ(c.height, viewport[3]);
        g_window->Kill();
    }
}

TEST_F(WndProcTest, HandlesSizeCloseAndScreenSaverAndDefaultsTheRest)
{
    const ProcCase cases[] = {
        {"size", WM_SIZE, 0, MAKELPARAM(300, 200), 0, false, false, 300, 200},
        {"minimised", WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0), 0, false, false, 0, 1},
        {"size words are unsigned", WM_SIZE, 0, MAKELPARAM(40000, 50000), 0, false, false, 40000, 50000},
        {"close posts quit 0", WM_CLOSE, 0, 0, 0, false, true, -1, -1},
        {"screen saver", WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0, false, false, -1, -1},
        {"monitor power", WM_SYSCOMMAND, SC_MONITORPOWER, 2, 0, false, false, -1, -1},
        {"system close is defaulted, which sends WM_CLOSE", WM_SYSCOMMAND, SC_CLOSE, 0, 0, true, true, -1, -1},
        {"system minimise is defaulted and minimises", WM_SYSCOMMAND, SC_MINIMIZE, 0, 0, true, false, 0, 1},
        // Its default handling hands the window the keyboard focus back whenever
        // the user returns to it; swallowed, the focus stays lost.
        {"activation is defaulted", WM_ACTIVATE, WA_ACTIVE, 0, 0, true, false, -1, -1},
#ifdef _WIN32
        // Win32's default handling reads WM_NCCREATE's lParam as a CREATESTRUCT:
        // a message with no pointer stands in for it.
        {"other messages get the default result", WM_QUERYOPEN, 0, 0x1234, TRUE, true, false, -1, -1},
#else
        {"other messages get the default result", WM_NCCREATE, 0, 0x1234, TRUE, true, false, -1, -1},
#endif
    };
    for (const ProcCase& c : cases) {
        SCOPED_TRACE(c.name);
        SeamReset();
        ASSERT_TRUE(g_window->Create("Tovik's Umbracast", 640, 480, 32, false, false, GetModuleHandleA(NULL), WndProc))
            << g_window->ErrorText();
        WPARAM code = 99;
        TakeQuit(&code);

        g_defaultCalls.clear();
        EXPECT_EQ(c.result, WndProc(g_window->m_hWnd, c.message, c.wParam, c.lParam));
        bool defaulted = !g_defaultCalls.empty() && g_defaultCalls[0].hWnd == g_window->m_hWnd &&
                         g_defaultCalls[0].message == c.message && g_defaultCalls[0].wParam == c.wParam &&
                         g_defaultCalls[0].lParam == c.lParam;
        EXPECT_EQ(c.defaulted, defaulted) << "default handling with the four arguments unchanged";
        EXPECT_EQ(c.width < 0 ? 640 : c.width, g_window->m_width);
        EXPECT_EQ(c.height < 0 ? 480 : c.height, g_window->m_height);
        if (c.width >= 0 && c.width < 10000) {
            GLint viewport[4] = {-1, -1, -1, -1};
            glGetIntegerv(GL_VIEWPORT, viewport);
            EXPECT_EQ(c.width, viewport[2]);
            EXPECT_EQ(c.height, viewport[3]);
        }
        code = 99;
        EXPECT_EQ(c.quits, TakeQuit(&code));
        if (c.quits) {
            EXPECT_EQ(0u, code) << "quit code";
        }
        EXPECT_EQ(1, SeamLive().windows) << "the window procedure destroyed the window";
    }
}
