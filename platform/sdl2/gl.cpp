// SDL2 back end: GL contexts, the swap and extension functions over SDL's GL
// calls. SDL_GL_CreateContext makes the new context current (the core gives
// back what was current); SDL releases a context current on a window it
// destroys, so such a context draws nothing until the thread makes another current.
#include "sdl2.h"

namespace layer {

void* NativeCreateContext(int windowSlot)
{
    return SDL_GL_CreateContext(g_sdlWindows[windowSlot]);
}

void NativeDeleteContext(void* context)
{
    SDL_GL_DeleteContext(context);
}

bool NativeMakeCurrent(int windowSlot, void* context)
{
    if (windowSlot < 0)
        return SDL_GL_MakeCurrent(nullptr, nullptr) == 0;
    return SDL_GL_MakeCurrent(g_sdlWindows[windowSlot], context) == 0;
}

void NativeSwap(int windowSlot)
{
    SDL_GL_SwapWindow(g_sdlWindows[windowSlot]);
    MarkPumpDue();
}

PROC NativeProcAddress(const char* name, const char* extension)
{
    // SDL_GL_GetProcAddress answers any name: the extension string decides.
    if (!SDL_GL_ExtensionSupported(extension))
        return nullptr;
    return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(name));
}

} // namespace layer
