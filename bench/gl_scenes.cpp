// Opens the demo's window through our window object and the baseline window
// through SDL2, both 640 x 480 with their scenes set up, and runs one loop pass
// of either. Relies on app.h, glwindow.h and scene.h; draws nothing of its own.
#include "gl_scenes.h"

#include "app.h"
#include "baseline_scene.h"
#include "glwindow.h"
#include "scene.h"
#include "test_seam.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

// Right of and below the demo's window (outer corner at the screen origin) on a
// 1280 x 1024 screen, so neither window covers the other.
const int kBaselineX = 640;
// 640 x 480 from (640, 520) ends at 1280 across and 1000 down, inside that screen.
const int kBaselineY = 520;

BaselineWindow g_baseline = {nullptr, nullptr};

// ReadBack reads this many pixels, so these must match the size OpenBothScenes passes to Create.
const int kWidth = 640;
const int kHeight = 480;
// An angle at which the cube, its shadow and the floor's edge are all in view.
const float kCompareAngle = 36.8f;

// Reads whichever context is current, so callers select one first, and call this before the swap,
// after which the back buffer's contents are undefined.
void ReadBack(std::vector<unsigned char>* pixels)
{
    // Four bytes a pixel make rows of 2560 bytes, a multiple of 4, so GL's default pack alignment
    // adds no padding.
    pixels->assign(static_cast<std::size_t>(kWidth) * kHeight * 4, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels->data());
}

std::string DescribeCurrent()
{
    GLint depth = 0, stencil = 0, red = 0, alpha = 0, doubleBuffer = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
    char text[160];
    std::snprintf(text, sizeof text, "red %d alpha %d depth %d stencil %d double %d", red, alpha, depth, stencil,
                  doubleBuffer);
    return text;
}

} // namespace

bool OpenBothScenes(std::string* error)
{
    // Checked before any window opens; the names are relative, hence the hint about the directory.
    if (access("marble.bmp", R_OK) != 0 || access("cubetexture.bmp", R_OK) != 0) {
        *error = "marble.bmp and cubetexture.bmp must be in the working directory (run from build-bench/bin)";
        return false;
    }
    if (!g_window->Create("Tovik's Umbracast", 640, 480, 32, false, false, GetModuleHandleA(NULL), WndProc)) {
        *error = std::string("GLContextWindow::Create failed: ") + g_window->ErrorText();
        return false;
    }
    InitScene();
    if (!OpenBaselineWindow(&g_baseline, "baseline", kBaselineX, kBaselineY)) {
        *error = std::string("baseline window: ") + SDL_GetError();
        return false;
    }
    BaselineInitScene();
    // The baseline was set up last, so the demo's context is selected again for the caller.
    return UseUmbracast();
}

bool UseUmbracast()
{
    return wglMakeCurrent(g_window->m_hDC, g_window->m_hRC) != FALSE;
}

bool UseBaseline()
{
    return MakeBaselineCurrent(g_baseline);
}

// Takes at most one message per call; a pass that took one draws nothing and returns false, so
// callers count only frames.
bool UmbracastPass()
{
    MSG msg;
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        // WM_QUIT is removed from the queue and dropped, so it does not end the caller's loop.
        if (msg.message != WM_QUIT) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        return false;
    }
    DrawFrame();
    return true;
}

bool BaselinePass()
{
    SDL_Event event;
    if (SDL_PollEvent(&event))
        return false;
    BaselineDrawFrame();
    SDL_GL_SwapWindow(g_baseline.m_window);
    return true;
}

bool ScenesDrawTheSame(std::string* detail)
{
    std::vector<unsigned char> ours, baseline;
    if (!UseUmbracast())
        return false;
    // Put back after the frame, so the comparison leaves the demo's own angle unchanged.
    const float angle = g_angle;
    g_angle = kCompareAngle;
    // DrawFrame swaps by itself, so the hook reads the pixels just before that. It holds a
    // reference to a local and must be cleared before this function returns.
    SeamSetBeforeSwap([&ours](HDC) { ReadBack(&ours); });
    DrawFrame();
    SeamSetBeforeSwap(nullptr);
    g_angle = angle;

    if (!UseBaseline())
        return false;
    SetBaselineAngle(kCompareAngle);
    BaselineDrawFrame();
    ReadBack(&baseline);
    SDL_GL_SwapWindow(g_baseline.m_window);
    UseUmbracast();

    // If the hook never ran, ours is still empty and the comparison fails here, with *detail
    // untouched.
    if (ours.size() != baseline.size())
        return false;
    long differing = 0, lit = 0;
    for (std::size_t i = 0; i < ours.size(); i += 4) {
        bool same = true;
        // Alpha is left out, and a channel may be off by one: 100 against 101 passes, 100 against
        // 102 does not.
        for (int c = 0; c < 3; ++c)
            same = same && std::abs(ours[i + c] - baseline[i + c]) <= 1;
        differing += same ? 0 : 1;
        lit += (ours[i] | ours[i + 1] | ours[i + 2]) ? 1 : 0;
    }
    char text[120];
    std::snprintf(text, sizeof text, "%ld of %d pixels differ, %ld of the demo's are not black", differing,
                  kWidth * kHeight, lit);
    *detail = text;
    // Two wholly black frames would also match, so at least one lit pixel is required.
    return differing == 0 && lit > 0;
}

SDL_Window* BaselineSdlWindow()
{
    return g_baseline.m_window;
}

// Leaves the demo's context current, which BM_SdlGlSwapWindow relies on.
SDL_Window* UmbracastSdlWindow()
{
    UseUmbracast();
    return SDL_GL_GetCurrentWindow();
}

std::string DescribeScenes()
{
    std::string text;
    if (UseUmbracast())
        text += std::string("umbracast: ") + DescribeCurrent();
    if (UseBaseline())
        text += std::string("; baseline: ") + DescribeCurrent();
    // Asked once, of the context selected last; glGetString gives null when none is current.
    const GLubyte* renderer = glGetString(GL_RENDERER);
    text += std::string("; renderer: ") + (renderer ? reinterpret_cast<const char*>(renderer) : "?");
    UseUmbracast();
    return text;
}
