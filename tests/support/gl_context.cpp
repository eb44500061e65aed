// Made straight on SDL2 so that image and scene tests do not depend on the
// window object they are not about.
#include "gl_context.h"

#include <SDL.h>

#include <cstdio>

namespace {
// Keeps one hidden SDL window and its GL context for the whole test process. Open fills both
// pointers or leaves both null, Swap does nothing without a window, and Close clears them so that
// a later Open starts afresh.
SDL_Window* g_testWindow = nullptr;
SDL_GLContext g_testContext = nullptr;
} // namespace

bool OpenTestGLContext(int width, int height)
{
    // A repeated call keeps the existing window, whatever size is asked for now.
    if (g_testWindow)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "test GL context: %s (is DISPLAY set? run under ./test.sh)\n", SDL_GetError());
        return false;
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    g_testWindow = SDL_CreateWindow("test", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!g_testWindow) {
        std::fprintf(stderr, "test GL context: %s\n", SDL_GetError());
        return false;
    }
    g_testContext = SDL_GL_CreateContext(g_testWindow);
    if (!g_testContext) {
        std::fprintf(stderr, "test GL context: %s\n", SDL_GetError());
        // Without this the next call would find a window and report success with no context.
        SDL_DestroyWindow(g_testWindow);
        g_testWindow = nullptr;
        return false;
    }
    return true;
}

void CloseTestGLContext()
{
    if (g_testContext)
        SDL_GL_DeleteContext(g_testContext);
    if (g_testWindow)
        SDL_DestroyWindow(g_testWindow);
    g_testContext = nullptr;
    g_testWindow = nullptr;
}

void SwapTestGLContext()
{
    if (g_testWindow)
        SDL_GL_SwapWindow(g_testWindow);
}
