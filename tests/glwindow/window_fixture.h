// Shared by the window tests: each test starts and ends with a reset platform
// layer and a message-box responder that records boxes, so no real box is ever
// shown. Helpers read back what the platform made of a window: through SDL on
// the layer, through Win32 itself on Windows.
#pragma once

#include "glwindow.h"
#include "test_seam.h"

#ifndef _WIN32
#include <SDL.h>
#endif
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

struct ShownBox {
    std::string text;
    std::string caption;
    UINT type;
};

inline LRESULT CALLBACK TestWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

#ifndef _WIN32
inline SDL_Window* SdlWindowOf(HWND hWnd)
{
    return SDL_GetWindowFromID(SeamSdlWindowId(hWnd));
}
#endif

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { SeamReset(); }

    void ResetPlatform()
    {
        SeamReset();
        m_boxes.clear();
        SeamSetMessageBoxResponder([this](const char* text, const char* caption, UINT type) {
            m_boxes.push_back({text, caption, type});
            return (type & MB_TYPEMASK) == MB_YESNO ? m_answer : IDOK;
        });
    }

    bool OpenWindow(GLContextWindow& window, const char* title, int width, int height, bool fullscreen = false,
                    bool multitexture = false, int bits = 32)
    {
        return window.Create(title, width, height, bits, fullscreen, multitexture, GetModuleHandleA(NULL), TestWndProc);
    }

    std::vector<ShownBox> m_boxes;
    int m_answer = IDNO;
};

// Clears the back buffer to a colour and reads the centre pixel before the swap.
inline void ExpectClearReadsBack(int width, int height)
{
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(width / 2, height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    EXPECT_EQ(0, pixel[0]);
    EXPECT_EQ(255, pixel[1]) << "cleared green, read back r=" << int(pixel[0]) << " g=" << int(pixel[1])
                             << " b=" << int(pixel[2]);
    EXPECT_EQ(0, pixel[2]);
    EXPECT_EQ(GL_NO_ERROR, glGetError());
}

// The display counter of the cursor, left as it was.
inline int CursorCounter()
{
    int counter = ShowCursor(TRUE);
    ShowCursor(FALSE);
    return counter - 1;
}

// The display mode in force, as the system reports it.
inline DEVMODEA CurrentDisplayMode()
{
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    EXPECT_TRUE(EnumDisplaySettingsA(NULL, ENUM_CURRENT_SETTINGS, &mode));
    return mode;
}

// Client size and full-screen flag as the platform holds them, not as the object thinks.
struct PlatformWindow {
    bool exists;
    int width;
    int height;
    bool fullscreen;
    std::string title;
};

#ifdef _WIN32
// On Win32 full screen is a pop-up window that covers the whole screen.
inline PlatformWindow ReadPlatformWindow(HWND hWnd)
{
    PlatformWindow result = {false, 0, 0, false, ""};
    RECT client, outer;
    if (!IsWindow(hWnd) || !GetClientRect(hWnd, &client) || !GetWindowRect(hWnd, &outer))
        return result;
    result.exists = true;
    result.width = client.right - client.left;
    result.height = client.bottom - client.top;
    bool popup = (GetWindowLongA(hWnd, GWL_STYLE) & WS_POPUP) != 0;
    result.fullscreen = popup && outer.left <= 0 && outer.top <= 0 && outer.right >= GetSystemMetrics(SM_CXSCREEN) &&
                        outer.bottom >= GetSystemMetrics(SM_CYSCREEN);
    char title[512] = "";
    GetWindowTextA(hWnd, title, int(sizeof title));
    result.title = title;
    return result;
}
#else
inline PlatformWindow ReadPlatformWindow(HWND hWnd)
{
    PlatformWindow result = {false, 0, 0, false, ""};
    SDL_Window* sdlWindow = SdlWindowOf(hWnd);
    if (!sdlWindow)
        return result;
    result.exists = true;
    SDL_GetWindowSize(sdlWindow, &result.width, &result.height);
    result.fullscreen = (SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    result.title = SDL_GetWindowTitle(sdlWindow);
    return result;
}
#endif

// The creation steps that can fail, with the text each leaves.
struct StepFailure {
    const char* call;
    const char* text;
};

inline void PrintTo(const StepFailure& step, std::ostream* out)
{
    *out << step.call << " failing";
}

inline const StepFailure kCreateSteps[] = {
    {"RegisterClassA", "Failed To Register The Window Class"},
    {"CreateWindowExA", "Window Creation Error"},
    {"GetDC", "Can't Create A GL Device Context"},
    {"ChoosePixelFormat", "Can't Find A Suitable PixelFormat"},
    {"SetPixelFormat", "Can't Set The PixelFormat"},
    {"wglCreateContext", "Can't Create A GL Rendering Context"},
    {"wglMakeCurrent", "Can't Activate The GL Rendering Context"},
};

// Every failed creation must take down what it built; a failing unregistration
// (the last teardown step) must not replace the creation step's text. In full
// screen (the screen's own size at 16 bits, a mode every screen grants) the
// failure must also give back the display mode and the cursor it took: a
// program that fails to start must not leave the screen changed and the
// pointer gone.
inline void ExpectFailedCreate(const char* failingCall, const char* expectedText, bool tearsDown,
                               bool fullscreen = false)
{
    for (bool unregisterFails : {false, true}) {
        SCOPED_TRACE(unregisterFails ? "class unregistration failing too" : "clean teardown");
        SeamReset();
        int boxes = 0;
        SeamSetMessageBoxResponder([&boxes](const char*, const char*, UINT) {
            ++boxes;
            return IDNO;
        });
        const DEVMODEA desktop = CurrentDisplayMode();
        const int cursor = CursorCounter();
        if (failingCall)
            SeamFailCall(failingCall);
        if (unregisterFails)
            SeamFailCall("UnregisterClassA");

        GLContextWindow window;
        if (fullscreen) {
            EXPECT_FALSE(window.Create("Tovik's Umbracast", int(desktop.dmPelsWidth), int(desktop.dmPelsHeight), 16,
                                       true, false, GetModuleHandleA(NULL), TestWndProc));
        } else {
            EXPECT_FALSE(
                window.Create("Tovik's Umbracast", 640, 480, 32, false, false, GetModuleHandleA(NULL), TestWndProc));
        }
        EXPECT_STREQ(expectedText, window.ErrorText());
        SeamLiveObjects live = SeamLive();
        EXPECT_EQ(0, live.windows) << "window left behind";
        EXPECT_EQ(0, live.dcs) << "device context left behind";
        EXPECT_EQ(0, live.contexts) << "rendering context left behind";
        EXPECT_EQ(tearsDown && unregisterFails ? 1 : 0, live.classes) << "window class registrations";
        EXPECT_EQ(nullptr, window.m_hWnd);
        EXPECT_EQ(nullptr, window.m_hDC);
        EXPECT_EQ(nullptr, window.m_hRC);
        EXPECT_EQ(0, boxes) << "the creation showed a message box (a full-screen mode refused?)";
        EXPECT_EQ(desktop.dmBitsPerPel, CurrentDisplayMode().dmBitsPerPel)
            << "the failed creation left its display mode in force";
        EXPECT_EQ(cursor, CursorCounter()) << "the failed creation left the cursor hidden";
    }
    SeamReset();
}
