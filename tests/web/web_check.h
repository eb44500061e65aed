// What the browser test programs share: one line a case on the console
// ("PASS name" or "FAIL name: why"), the closing "N passed, M failed", a
// pixel read from the back buffer before it is presented, and the window
// the cases draw in.
#pragma once

#include "glwindow.h"
#include "test_seam.h"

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

// A case that no window, DC, context or class is left alive.
inline bool CheckNothingAlive(const char* name)
{
    SeamLiveObjects live = SeamLive();
    return Check(name, live.windows == 0 && live.dcs == 0 && live.contexts == 0 && live.classes == 0,
                 "%d windows %d DCs %d contexts %d classes", live.windows, live.dcs, live.contexts, live.classes);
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

// Double-buffered RGBA with depth and stencil, as the window object asks for.
inline PIXELFORMATDESCRIPTOR GLFormat()
{
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.cColorBits = 32;
    format.cDepthBits = 16;
    format.cStencilBits = 8;
    return format;
}

inline LRESULT CALLBACK TestWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// The page-side helpers (library_web_test.js).
extern "C" {
// Records what the program shows in the page (Module.umbracastShowLine) from
// now on; the page's own handler still runs.
void web_test_record_lines(void);
int web_test_line_count(void);
// Whether the index-th line recorded is exactly `text`.
int web_test_line_is(int index, const char* text);
int web_test_title_is(const char* text);
void web_test_canvas_size(int* width, int* height);
void web_test_request_close(void);
void web_test_watch_swaps(void);
void web_test_throwing_swap_hook(void);
void web_test_unwatch_swaps(void);
int web_test_swap_count(void);
int web_test_swaps_ascend(void);
int web_test_swaps_one_frame_apart(void);
int web_test_swaps_green(void);
int web_test_first_frame_recorded(void);
void web_test_drop_webgl(void);
void web_test_drop_stencil(void);
// How many warnings and errors went to the console since the program was loaded.
int web_test_console_count(void);
}
