// The demo's entry: the idle message loop that draws whenever the queue is
// empty, and the window procedure.
// Relies on the window object, the scene setup and the frame; handles no input.
#include "app.h"

#include "glwindow.h"
#include "scene.h"

#include <GL/gl.h>

bool g_done = false;

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    // Zeroed: after a failed Create no message is ever copied into it.
    MSG msg = {};
    bool created = g_window->Create("Tovik's Umbracast", 640, 480, 32, false, false, hInstance, WndProc);
    if (!created)
        g_done = true;

    InitScene();

    while (!g_done) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                g_done = true;
            } else {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else {
            DrawFrame();
        }
    }

    glDeleteTextures(1, &g_floorTexture);
    glDeleteTextures(1, &g_cubeTexture);
    delete g_window;

    // A failed start must not look like a clean exit.
    if (!created)
        return 1;
    return static_cast<int>(msg.wParam);
}

LRESULT CALLBACK WndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        g_window->Resize(static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)));
        return 0;
    case WM_CLOSE:
        // Only asks the loop to end; the window stays until the process ends.
        PostQuitMessage(0);
        return 0;
    case WM_SYSCOMMAND:
        // No screen saver and no monitor power-down while the demo runs.
        if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER)
            return 0;
        break;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}
