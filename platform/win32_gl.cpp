// GDI and WGL over SDL2: one private device context per window of a CS_OWNDC
// class (the same handle every time) and a new common one per GetDC otherwise
// (stale once released); the pixel format belongs to the window and is applied
// as SDL GL attributes when the SDL window is created; contexts that do not
// become current by being created; extension look-up that honours the extension
// string; a swap that refuses a window whose context is not current.
// Faithful: the failure values and the calls' rules. Simplified: one pixel format
// (index 1) whose real match is whatever the GL driver gives for the request;
// CS_CLASSDC counts as CS_OWNDC; a released common DC fails every call; a
// context left current by the destruction of its window is current in name
// only (GL calls do nothing, as with no context).
#include "layer.h"

#include <cstdio>
#include <cstring>

using namespace layer;

namespace {

struct ExtensionEntry {
    const char* function;
    const char* extension;
};

// SDL_GL_GetProcAddress answers any name, bogus ones too: only names listed
// here with their owning extension resolve. Core GL 1.1 names are not here,
// as on Windows, where wglGetProcAddress does not return them either.
const ExtensionEntry kExtensionFunctions[] = {
    {"glActiveTextureARB", "GL_ARB_multitexture"},       {"glClientActiveTextureARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord2fARB", "GL_ARB_multitexture"},     {"glMultiTexCoord2fvARB", "GL_ARB_multitexture"},
    {"glLockArraysEXT", "GL_EXT_compiled_vertex_array"}, {"glUnlockArraysEXT", "GL_EXT_compiled_vertex_array"},
};

void SetGLAttributes(const PIXELFORMATDESCRIPTOR& pfd)
{
    SDL_GL_ResetAttributes();
    int red = 8, green = 8, blue = 8;
    if (pfd.cColorBits == 16) {
        red = 5, green = 6, blue = 5;
    } else if (pfd.cColorBits == 15) {
        red = 5, green = 5, blue = 5;
    }
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, red);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, green);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, blue);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, pfd.cAlphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, pfd.cDepthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, pfd.cStencilBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_RED_SIZE, pfd.cAccumRedBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_GREEN_SIZE, pfd.cAccumGreenBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_BLUE_SIZE, pfd.cAccumBlueBits);
    SDL_GL_SetAttribute(SDL_GL_ACCUM_ALPHA_SIZE, pfd.cAccumAlphaBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (pfd.dwFlags & PFD_DOUBLEBUFFER) ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_STEREO, (pfd.dwFlags & PFD_STEREO) ? 1 : 0);
}

bool IsCurrentOn(int windowSlot)
{
    return ContextSlot(g_layer.currentRC) >= 0 && DCWindowSlot(g_layer.currentDC) == windowSlot;
}

void ReleaseCurrent()
{
    if (g_layer.videoReady && g_layer.currentRC)
        SDL_GL_MakeCurrent(nullptr, nullptr);
    g_layer.currentDC = nullptr;
    g_layer.currentRC = nullptr;
}

// Makes SDL's current context ours again (SDL_GL_CreateContext changed it).
void RestoreCurrent()
{
    int windowSlot = DCWindowSlot(g_layer.currentDC);
    int contextSlot = ContextSlot(g_layer.currentRC);
    if (windowSlot >= 0 && contextSlot >= 0 && g_layer.windows[windowSlot].sdlHasGL &&
        SDL_GL_MakeCurrent(g_layer.windows[windowSlot].sdlWindow, g_layer.contexts[contextSlot].gl) == 0)
        return;
    SDL_GL_MakeCurrent(nullptr, nullptr);
    // A context whose window was destroyed stays current for WGL, with nothing to draw on.
    if (contextSlot >= 0 && windowSlot < 0)
        return;
    g_layer.currentDC = nullptr;
    g_layer.currentRC = nullptr;
}

} // namespace

HDC WINAPI GetDC(HWND hWnd)
{
    if (ShouldFail(kGetDC))
        return nullptr;
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return nullptr;
    WindowRecord& window = g_layer.windows[slot];
    if (g_layer.classes[window.classSlot].style & (CS_OWNDC | CS_CLASSDC)) {
        window.dcHandedOut = true;
        return DCHandle(slot);
    }
    for (int common = 0; common < kMaxCommonDCs; ++common) {
        CommonDCRecord& dc = g_layer.commonDCs[common];
        if (dc.used)
            continue;
        dc.used = true;
        dc.generation = NextGeneration(dc.generation);
        dc.windowSlot = slot;
        dc.windowGeneration = window.generation;
        return static_cast<HDC>(PackHandle(kTagCommonDC, common, dc.generation));
    }
    return nullptr;
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    if (ShouldFail(kReleaseDC))
        return 0;
    int slot = WindowSlot(hWnd);
    if (slot < 0 || DCWindowSlot(hDC) != slot)
        return 0;
    uint16_t generation = 0;
    int common = UnpackHandle(hDC, kTagCommonDC, kMaxCommonDCs, &generation);
    if (common >= 0) {
        g_layer.commonDCs[common].used = false;
        return 1;
    }
    // A private DC stays usable until its window goes; it only stops counting as handed out.
    g_layer.windows[slot].dcHandedOut = false;
    return 1;
}

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd)
{
    if (ShouldFail(kChoosePixelFormat))
        return 0;
    if (DCWindowSlot(hdc) < 0 || !ppfd)
        return 0;
    // One format stands for every request; SetPixelFormat makes the real match.
    return 1;
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd)
{
    if (ShouldFail(kSetPixelFormat))
        return FALSE;
    int slot = DCWindowSlot(hdc);
    if (slot < 0 || format != 1 || !ppfd)
        return FALSE;
    // A window's pixel format is set once, as on Windows.
    if (g_layer.windows[slot].pixelFormat != 0 || !EnsureVideo())
        return FALSE;
    // SDL reads the GL attributes only while it creates the window: a plain
    // window that ShowWindow made earlier is replaced by one with the format.
    DestroySdlWindow(slot);
    SetGLAttributes(*ppfd);
    if (!CreateSdlWindow(slot, true)) {
        std::fprintf(stderr, "umbracast: SetPixelFormat: %s\n", SDL_GetError());
        return FALSE;
    }
    g_layer.windows[slot].pixelFormat = format;
    return TRUE;
}

int WINAPI GetPixelFormat(HDC hdc)
{
    int slot = DCWindowSlot(hdc);
    return slot < 0 ? 0 : g_layer.windows[slot].pixelFormat;
}

BOOL WINAPI SwapBuffers(HDC hdc)
{
    if (ShouldFail(kSwapBuffers))
        return FALSE;
    int slot = DCWindowSlot(hdc);
    // SDL would do nothing, silently, for a window whose context is not current.
    if (slot < 0 || !g_layer.windows[slot].sdlHasGL || !IsCurrentOn(slot))
        return FALSE;
    SeamRunBeforeSwap(hdc);
    // The hook may have released the context or destroyed the window.
    if (!IsCurrentOn(slot))
        return FALSE;
    SDL_GL_SwapWindow(g_layer.windows[slot].sdlWindow);
    MarkPumpDue();
    return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC hdc)
{
    if (ShouldFail(kWglCreateContext))
        return nullptr;
    int windowSlot = DCWindowSlot(hdc);
    if (windowSlot < 0 || !g_layer.windows[windowSlot].sdlHasGL)
        return nullptr;
    int slot = 0;
    while (slot < kMaxContexts && g_layer.contexts[slot].used)
        ++slot;
    if (slot == kMaxContexts)
        return nullptr;
    SDL_GLContext gl = SDL_GL_CreateContext(g_layer.windows[windowSlot].sdlWindow);
    if (!gl) {
        std::fprintf(stderr, "umbracast: wglCreateContext: %s\n", SDL_GetError());
        RestoreCurrent();
        return nullptr;
    }
    // SDL makes a new context current; WGL does not, so give back what was current.
    RestoreCurrent();
    ContextRecord& context = g_layer.contexts[slot];
    context.used = true;
    context.generation = NextGeneration(context.generation);
    context.gl = gl;
    return ContextHandle(slot);
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc)
{
    if (ShouldFail(kWglMakeCurrent))
        return FALSE;
    // Releasing with nothing current fails on Win32 (and so Kill reports it).
    if (!hglrc) {
        if (ContextSlot(g_layer.currentRC) < 0)
            return FALSE;
        ReleaseCurrent();
        return TRUE;
    }
    int contextSlot = ContextSlot(hglrc);
    int windowSlot = DCWindowSlot(hdc);
    // On failure WGL leaves no context current.
    if (contextSlot < 0 || windowSlot < 0 || !g_layer.windows[windowSlot].sdlHasGL) {
        ReleaseCurrent();
        return FALSE;
    }
    if (SDL_GL_MakeCurrent(g_layer.windows[windowSlot].sdlWindow, g_layer.contexts[contextSlot].gl) != 0) {
        std::fprintf(stderr, "umbracast: wglMakeCurrent: %s\n", SDL_GetError());
        ReleaseCurrent();
        return FALSE;
    }
    g_layer.currentDC = hdc;
    g_layer.currentRC = hglrc;
    return TRUE;
}

BOOL WINAPI wglDeleteContext(HGLRC hglrc)
{
    if (ShouldFail(kWglDeleteContext))
        return FALSE;
    int slot = ContextSlot(hglrc);
    if (slot < 0)
        return FALSE;
    if (g_layer.currentRC == hglrc)
        ReleaseCurrent();
    SDL_GL_DeleteContext(g_layer.contexts[slot].gl);
    g_layer.contexts[slot].gl = nullptr;
    g_layer.contexts[slot].used = false;
    return TRUE;
}

PROC WINAPI wglGetProcAddress(LPCSTR lpszProc)
{
    if (ShouldFail(kWglGetProcAddress))
        return nullptr;
    if (!lpszProc || ContextSlot(g_layer.currentRC) < 0)
        return nullptr;
    for (const ExtensionEntry& entry : kExtensionFunctions) {
        if (std::strcmp(entry.function, lpszProc) != 0)
            continue;
        if (!SDL_GL_ExtensionSupported(entry.extension))
            return nullptr;
        return reinterpret_cast<PROC>(SDL_GL_GetProcAddress(lpszProc));
    }
    return nullptr;
}

HGLRC WINAPI wglGetCurrentContext(void)
{
    return ContextSlot(g_layer.currentRC) >= 0 ? g_layer.currentRC : nullptr;
}

HDC WINAPI wglGetCurrentDC(void)
{
    return ContextSlot(g_layer.currentRC) >= 0 ? g_layer.currentDC : nullptr;
}
