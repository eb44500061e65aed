// A program on the window object that says what its window procedure hears
// of the keyboard and the mouse, one line per message ("WM_KEYDOWN 0x41
// 0x1e0001"), after "ready" once its frames (blue) are presented. Its loop
// waits in GetMessageA; Esc ends it with 0.
#include "glwindow.h"
#include "input_message_names.h"

#include <windowsx.h>

#include <cstdio>

namespace {

const char* Name(UINT message)
{
    // No moves: where the pointer first crosses the window is the compositor's affair.
    if (message == WM_MOUSEMOVE)
        return nullptr;
    if (const char* name = KeyMessageName(message))
        return name;
    return MouseMessageName(message);
}

LRESULT CALLBACK Proc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (const char* name = Name(message)) {
        if (message >= WM_LBUTTONDOWN && message <= WM_RBUTTONUP)
            std::printf("%s %#x %d,%d\n", name, unsigned(wParam), GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
        else if (message == WM_MOUSEWHEEL)
            std::printf("%s %d\n", name, GET_WHEEL_DELTA_WPARAM(wParam));
        else
            std::printf("%s %#x %#x\n", name, unsigned(wParam), unsigned(lParam));
        std::fflush(stdout);
    }
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE)
        PostQuitMessage(0);
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

} // namespace

int main()
{
    GLContextWindow window;
    if (!window.Create("input probe", 320, 240, 32, false, false, GetModuleHandleA(NULL), Proc))
        return 1;
    // Frames, with the messages between them, for a while before the loop
    // only waits: on Wayland a window takes the pointer over its client area
    // from the first frame presented after the compositor has activated it
    // (libdecor's frame around it gives up that area with the window's next
    // commit).
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    MSG msg;
    for (int frame = 0; frame < 100; ++frame) {
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        glClear(GL_COLOR_BUFFER_BIT);
        window.Swap();
        Sleep(10);
    }
    std::printf("ready\n");
    std::fflush(stdout);
    BOOL result;
    while ((result = GetMessageA(&msg, NULL, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    window.Kill();
    return result == 0 ? int(msg.wParam) : 2;
}
