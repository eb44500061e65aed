// Shared by the platform layer's tests: a window procedure that records every
// message it gets (and can be told how to answer), a class registered for it,
// and helpers that make a window with or without a current GL context.
// Each test starts and ends with a reset layer.
#pragma once

#include "input_message_names.h"
#include "test_seam.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct Received {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Received> g_received;
// How the recording procedure answers; default handling when empty.
inline std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)> g_answer;

inline LRESULT CALLBACK RecordingProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_received.push_back({hWnd, message, wParam, lParam});
    if (g_answer)
        return g_answer(hWnd, message, wParam, lParam);
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

inline std::string MessageName(UINT message)
{
    if (const char* name = KeyMessageName(message))
        return name;
    if (const char* name = MouseMessageName(message))
        return name;
    switch (message) {
    case WM_NCCREATE:
        return "WM_NCCREATE";
    case WM_CREATE:
        return "WM_CREATE";
    case WM_SIZE:
        return "WM_SIZE";
    case WM_MOVE:
        return "WM_MOVE";
    case WM_SHOWWINDOW:
        return "WM_SHOWWINDOW";
    case WM_ACTIVATEAPP:
        return "WM_ACTIVATEAPP";
    case WM_ACTIVATE:
        return "WM_ACTIVATE";
    case WM_SETFOCUS:
        return "WM_SETFOCUS";
    case WM_KILLFOCUS:
        return "WM_KILLFOCUS";
    case WM_DESTROY:
        return "WM_DESTROY";
    case WM_NCDESTROY:
        return "WM_NCDESTROY";
    case WM_CLOSE:
        return "WM_CLOSE";
    case WM_SYSCOMMAND:
        return "WM_SYSCOMMAND";
    case WM_QUIT:
        return "WM_QUIT";
    case WM_PAINT:
        return "WM_PAINT";
    case WM_CAPTURECHANGED:
        return "WM_CAPTURECHANGED";
    default: {
        char hex[16];
        std::snprintf(hex, sizeof hex, "0x%04X", message);
        return hex;
    }
    }
}

// Wine stands in for Windows in CI; the few places where it departs from what
// Windows documents (see platform/README.md) check the documented behaviour
// only on Windows itself and on our layer.
inline bool RunningOnWine()
{
#ifdef _WIN32
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
#else
    return false;
#endif
}

// Every message the layer sends. Win32 sends more (size limits, non-client
// area, position changes, painting, cursor, IME) that no caller here handles;
// tests that compare whole sequences on both implementations compare these.
inline const std::vector<UINT> kModelledMessages = {
    WM_NCCREATE, WM_CREATE,    WM_SIZE,  WM_MOVE,       WM_SHOWWINDOW, WM_ACTIVATEAPP, WM_ACTIVATE,
    WM_SETFOCUS, WM_KILLFOCUS, WM_CLOSE, WM_SYSCOMMAND, WM_DESTROY,    WM_NCDESTROY};

// The messages received, by name, optionally only those in `only`.
inline std::vector<std::string> ReceivedNames(std::vector<UINT> only = {})
{
    std::vector<std::string> names;
    for (const Received& r : g_received) {
        bool wanted = only.empty();
        for (UINT m : only)
            wanted = wanted || m == r.message;
        if (wanted)
            names.push_back(MessageName(r.message));
    }
    return names;
}

// A descriptor as the window object fills it: 16 depth bits asked for, 8 stencil.
inline PIXELFORMATDESCRIPTOR TestPixelFormat()
{
    PIXELFORMATDESCRIPTOR pfd = {};
    pfd.nSize = sizeof pfd;
    pfd.nVersion = 1;
    pfd.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd.iPixelType = PFD_TYPE_RGBA;
    pfd.cColorBits = 32;
    pfd.cDepthBits = 16;
    pfd.cStencilBits = 8;
    pfd.iLayerType = PFD_MAIN_PLANE;
    return pfd;
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SeamReset();
        g_received.clear();
        g_answer = nullptr;
        SeamSetMessageBoxResponder([](const char*, const char*, UINT) { return IDNO; });
        WNDCLASSA windowClass = {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(NULL);
        windowClass.hCursor = LoadCursorA(NULL, IDC_ARROW);
        windowClass.lpszClassName = "Test";
        ASSERT_NE(0, RegisterClassA(&windowClass));
    }
    void TearDown() override
    {
        SeamReset();
        g_answer = nullptr;
    }

    // A window whose client area is width x height, made as the window object makes one.
    HWND MakeWindow(int width = 320, int height = 240, DWORD style = WS_OVERLAPPEDWINDOW,
                    DWORD exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE)
    {
        RECT rect = {0, 0, width, height};
        AdjustWindowRectEx(&rect, style, FALSE, exStyle);
        return CreateWindowExA(exStyle, "Test", "platform test", style | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                               rect.right - rect.left, rect.bottom - rect.top, NULL, NULL, GetModuleHandleA(NULL),
                               NULL);
    }

    // A window with the pixel format set and a context made current on it.
    bool MakeGLWindow(HWND* hWnd, HDC* hDC, HGLRC* hRC, int width = 64, int height = 48,
                      DWORD style = WS_OVERLAPPEDWINDOW)
    {
        PIXELFORMATDESCRIPTOR pfd = TestPixelFormat();
        *hWnd = MakeWindow(width, height, style);
        *hDC = *hWnd ? GetDC(*hWnd) : NULL;
        int format = *hDC ? ChoosePixelFormat(*hDC, &pfd) : 0;
        *hRC = format && SetPixelFormat(*hDC, format, &pfd) ? wglCreateContext(*hDC) : NULL;
        return *hRC && wglMakeCurrent(*hDC, *hRC);
    }
};
