// Opens the demo's window through our window object and the baseline window
// through SDL2, both 640 x 480 with their scenes set up, and runs one loop pass
// of either. Relies on app.h, glwindow.h and scene.h; draws nothing of its own.
#include "gl_scenes.h"

#include "app.h"
#include "baseline_scene.h"
#include "glwindow.h"
#include "scene.h"

#include <GL/gl.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Right of and below the demo's window (outer corner at the screen origin) on a
// 1280 x 1024 screen, so neither window covers the other.
const int kBaselineX = 640;
const int kBaselineY = 520;

BaselineWindow g_baseline = {nullptr, nullptr};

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

bool UmbracastPass()
{
    MSG msg;
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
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

SDL_Window* BaselineSdlWindow()
{
    return g_baseline.m_window;
}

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
    const GLubyte* renderer = glGetString(GL_RENDERER);
    text += std::string("; renderer: ") + (renderer ? reinterpret_cast<const char*>(renderer) : "?");
    UseUmbracast();
    return text;
}
