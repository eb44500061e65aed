// The explorer's window procedure (keys and the drag) and the steps of its
// loop: a frame whenever the queue is empty while the spin runs or something
// changed, otherwise a wait for the next message.
#include "explorer.h"

#include "app.h"
#include "glwindow.h"
#include "scene.h"

#include <windowsx.h>

#include <GL/gl.h>

#include <cstdio>

namespace {

ExplorerState g_explorer;
std::string g_caption;
// Set by the window procedure for input, resizes and paint requests, and cleared once a view is
// presented. It lets a paused explorer draw once and then sleep.
bool g_redraw = true;
bool g_dragging = false;
int g_dragX = 0; // where the drag's steps so far have taken it

LRESULT CALLBACK ExplorerProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        g_window->Resize(static_cast<int>(LOWORD(lParam)), static_cast<int>(HIWORD(lParam)));
        g_redraw = true;
        return 0;
    // Falls through to DefWindowProcA, which validates the window. Returning 0 here would keep
    // WM_PAINT coming, and StepExplorer draws only when the queue is empty.
    case WM_PAINT:
        g_redraw = true;
        break;
    case WM_CLOSE:
        PostQuitMessage(0);
        return 0;
    case WM_KEYDOWN:
        g_explorer = PressKey(g_explorer, static_cast<UINT>(wParam));
        if (g_explorer.m_quit)
            PostQuitMessage(0);
        g_redraw = true;
        return 0;
    case WM_LBUTTONDOWN:
        g_dragging = true;
        g_dragX = GET_X_LPARAM(lParam);
        SetCapture(hWnd);
        return 0;
    case WM_MOUSEMOVE:
        if (g_dragging) {
            // From 100 to 105 gives 2 steps: Drag gets 4 pixels and g_dragX becomes 104, so the
            // odd pixel counts towards the next move.
            const int steps = (GET_X_LPARAM(lParam) - g_dragX) / kDragPixelsPerStep;
            if (steps != 0) {
                g_explorer = Drag(g_explorer, steps * kDragPixelsPerStep);
                g_dragX += steps * kDragPixelsPerStep;
                g_redraw = true;
            }
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (g_dragging) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED back into this
            // procedure; the nested call then finds no drag to end.
            g_dragging = false;
            if (message == WM_LBUTTONUP)
                ReleaseCapture();
        }
        return 0;
    }
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

} // namespace

const ExplorerState& CurrentExplorerState()
{
    return g_explorer;
}

bool StartExplorer(HINSTANCE hInstance)
{
    g_explorer = ExplorerState();
    g_redraw = true;
    // Forgetting the old caption makes the first draw set the title, even on a second start.
    g_caption.clear();
    if (!g_window->Create("Umbracast explorer", 640, 480, 32, false, false, hInstance, ExplorerProc))
        return false;
    InitScene();
    return true;
}

bool StepExplorer(bool wait, MSG* msg)
{
    if (PeekMessageA(msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg->message == WM_QUIT)
            return false;
        TranslateMessage(msg);
        DispatchMessageA(msg);
    } else if (g_explorer.m_running || g_redraw) {
        // Drawing comes before Advance, so frame 1 is shown first; while running, the stored state
        // is already one frame past the picture.
        const std::string caption = Caption(g_explorer);
        if (caption != g_caption) {
            SetWindowTextA(g_window->m_hWnd, caption.c_str());
            g_caption = caption;
        }
        DrawView(g_explorer, g_window->m_width, g_window->m_height);
        g_window->Swap();
        g_explorer = Advance(g_explorer);
        g_redraw = false;
    } else if (wait) {
        WaitMessage();
    }
    return true;
}

void EndExplorer()
{
    // The textures go first, because glDeleteTextures needs the GL context still current.
    glDeleteTextures(1, &g_floorTexture);
    glDeleteTextures(1, &g_cubeTexture);
    g_window->Kill();
}
