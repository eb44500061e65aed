/*
 * Draws the demo in its global window and reaches the last frame's pixels through a before-swap
 * hook.
 */
#include "demo_frames.h"

#include "app.h"
#include "glwindow.h"
#include "scene.h"
#include "test_seam.h"

#include <cstdio>

bool DrawDemoFrames(const char* tool, int frames, const std::function<void(int width, int height)>& grab)
{
    if (!g_window->Create("Tovik's Umbracast", 640, 480, 32, false, false, GetModuleHandleA(nullptr), WndProc)) {
        std::fprintf(stderr, "%s: %s\n", tool, g_window->ErrorText());
        return false;
    }
    InitScene();

    bool grabbed = false;
    for (int frame = 1; frame <= frames; ++frame) {
        // Set this late, the hook misses earlier swaps: of 60 frames, 59 pass ungrabbed.
        if (frame == frames) {
            SeamSetBeforeSwap([&](HDC) {
                grab(g_window->m_width, g_window->m_height);
                grabbed = true;
            });
        }
        DrawFrame();
    }
    // The lambda refers to this call's locals, so it must not outlive it.
    SeamSetBeforeSwap(nullptr);
    // Also true when frames is below 1, as the loop never runs.
    if (!grabbed)
        std::fprintf(stderr, "%s: the frame was never presented\n", tool);
    return grabbed;
}
