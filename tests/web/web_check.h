// What the browser test programs share: one line a case on the console
// ("PASS name" or "FAIL name: why"), the closing "N passed, M failed", a
// pixel read from the back buffer before it is presented, and the window
// the cases draw in.
#pragma once

#include "glwindow.h"

#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

inline int g_passed = 0;
inline int g_failed = 0;

// Records a case; the reason (printf-style) is printed only when it failed.
inline bool Check(const char* name, bool ok, const char* reason = "", ...)
{
    if (ok) {
        ++g_passed;
        std::printf("PASS %s\n", name);
        return true;
    }
    ++g_failed;
    char text[512];
    va_list arguments;
    va_start(arguments, reason);
    std::vsnprintf(text, sizeof text, reason, arguments);
    va_end(arguments);
    std::printf("FAIL %s: %s\n", name, text);
    return false;
}

// The program's exit code: 0 only when every case passed.
inline int Finish()
{
    std::printf("%d passed, %d failed\n", g_passed, g_failed);
    std::fflush(stdout);
    return g_failed == 0 && g_passed > 0 ? 0 : 1;
}

struct Rgb {
    int r;
    int g;
    int b;
};

inline Rgb ReadPixel(int x, int y)
{
    unsigned char pixel[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    return Rgb{pixel[0], pixel[1], pixel[2]};
}

inline bool Near(Rgb a, Rgb b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline LRESULT CALLBACK TestWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
