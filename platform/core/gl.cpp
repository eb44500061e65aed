// GDI and WGL, for every back end: one private device context per window of a CS_OWNDC
// class (the same handle every time) and a new common one per GetDC otherwise
// (stale once released); the pixel format belongs to the window and is applied
// when the back end makes its window; contexts that do not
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

// GL loaders answer any name, bogus ones too (SDL_GL_GetProcAddress does):
// only names listed here with their owning extension resolve. Core GL 1.1 names are not here,
// as on Windows, where wglGetProcAddress does not return them either.
const ExtensionEntry kExtensionFunctions[] = {
    {"glActiveTextureARB", "GL_ARB_multitexture"},       {"glClientActiveTextureARB", "GL_ARB_multitexture"},
    {"glMultiTexCoord2fARB", "GL_ARB_multitexture"},     {"glMultiTexCoord2fvARB", "GL_ARB_multitexture"},
    {"glLockArraysEXT", "GL_EXT_compiled_vertex_array"}, {"glUnlockArraysEXT", "GL_EXT_compiled_vertex_array"},
};

bool IsCurrentOn(int windowSlot)
{
    return ContextSlot(g_layer.currentRC) >= 0 && DCWindowSlot(g_layer.currentDC) == windowSlot;
}

void ReleaseCurrent()
{
    if (g_layer.videoReady && g_layer.currentRC)
        NativeMakeCurrent(-1, nullptr);
    g_layer.currentDC = nullptr;
    g_layer.currentRC = nullptr;
}

// Makes the back end's current context WGL's again (a new context may have changed it).
void RestoreCurrent()
{
    int windowSlot = DCWindowSlot(g_layer.currentDC);
    int contextSlot = ContextSlot(g_layer.currentRC);
    if (windowSlot >= 0 && contextSlot >= 0 && g_layer.windows[windowSlot].nativeGL &&
        NativeMakeCurrent(windowSlot, g_layer.contexts[contextSlot].gl))
        return;
    NativeMakeCurrent(-1, nullptr);
    // A context whose window was destroyed stays current for WGL, with nothing to draw on.
    if (contextSlot >= 0 && windowSlot < 0)
        return;
    g_layer.currentDC = nullptr;
    g_layer.currentRC = nullptr;
}

} // namespace

HDC WINAPI GetDC(HWND hWnd)
{
    Request request("GetDC", {Arg(RequestArg::kWindow, hWnd)});
    if (ShouldFail(kGetDC))
        return request.Return<HDC>(RequestArg::kDC, nullptr);
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return request.Return<HDC>(RequestArg::kDC, nullptr);
    WindowRecord& window = g_layer.windows[slot];
    if (g_layer.classes[window.classSlot].style & (CS_OWNDC | CS_CLASSDC)) {
        window.dcHandedOut = true;
        return request.Return<HDC>(RequestArg::kDC, DCHandle(slot));
    }
    for (int common = 0; common < kMaxCommonDCs; ++common) {
        CommonDCRecord& dc = g_layer.commonDCs[common];
        if (dc.used)
            continue;
        dc.used = true;
        dc.generation = NextGeneration(dc.generation);
        dc.windowSlot = slot;
        dc.windowGeneration = window.generation;
        return request.Return<HDC>(RequestArg::kDC, static_cast<HDC>(PackHandle(kTagCommonDC, common, dc.generation)));
    }
    return request.Return<HDC>(RequestArg::kDC, nullptr);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC)
{
    Request request("ReleaseDC", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kDC, hDC)});
    if (ShouldFail(kReleaseDC))
        return request.Return<int>(RequestArg::kInt, 0);
    int slot = WindowSlot(hWnd);
    if (slot < 0 || DCWindowSlot(hDC) != slot)
        return request.Return<int>(RequestArg::kInt, 0);
    uint16_t generation = 0;
    int common = UnpackHandle(hDC, kTagCommonDC, kMaxCommonDCs, &generation);
    if (common >= 0) {
        g_layer.commonDCs[common].used = false;
        return request.Return<int>(RequestArg::kInt, 1);
    }
    // A private DC stays usable until its window goes; it only stops counting as handed out.
    g_layer.windows[slot].dcHandedOut = false;
    return request.Return<int>(RequestArg::kInt, 1);
}

int WINAPI ChoosePixelFormat(HDC hdc, const PIXELFORMATDESCRIPTOR* ppfd)
{
    Request request("ChoosePixelFormat", {Arg(RequestArg::kDC, hdc), Arg(RequestArg::kFormat, ppfd)});
    if (ShouldFail(kChoosePixelFormat))
        return request.Return<int>(RequestArg::kInt, 0);
    if (DCWindowSlot(hdc) < 0 || !ppfd)
        return request.Return<int>(RequestArg::kInt, 0);
    // One format stands for every request; SetPixelFormat makes the real match.
    return request.Return<int>(RequestArg::kInt, 1);
}

BOOL WINAPI SetPixelFormat(HDC hdc, int format, const PIXELFORMATDESCRIPTOR* ppfd)
{
    Request request("SetPixelFormat",
                    {Arg(RequestArg::kDC, hdc), Arg(RequestArg::kInt, format), Arg(RequestArg::kFormat, ppfd)});
    if (ShouldFail(kSetPixelFormat))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    int slot = DCWindowSlot(hdc);
    if (slot < 0 || format != 1 || !ppfd)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    // A window's pixel format is set once, as on Windows.
    if (g_layer.windows[slot].pixelFormat != 0 || !EnsureVideo())
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    // A window system may take the format only while it makes the window: a
    // plain window that ShowWindow made earlier is replaced by one with the format.
    if (!CreateNativeWindow(slot, ppfd)) {
        std::fprintf(stderr, "%s: SetPixelFormat: %s\n", NativeProgramName(), NativeError());
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    }
    g_layer.windows[slot].pixelFormat = format;
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

int WINAPI GetPixelFormat(HDC hdc)
{
    int slot = DCWindowSlot(hdc);
    return slot < 0 ? 0 : g_layer.windows[slot].pixelFormat;
}

BOOL WINAPI SwapBuffers(HDC hdc)
{
    Request request("SwapBuffers", {Arg(RequestArg::kDC, hdc)});
    if (ShouldFail(kSwapBuffers))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    int slot = DCWindowSlot(hdc);
    // A back end may do nothing, silently, for a window whose context is not
    // current (SDL does): WGL refuses.
    if (slot < 0 || !g_layer.windows[slot].nativeGL || !IsCurrentOn(slot))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    SeamRunBeforeSwap(hdc);
    // The hook may have released the context or destroyed the window.
    if (!IsCurrentOn(slot))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    NativeSwap(slot);
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

HGLRC WINAPI wglCreateContext(HDC hdc)
{
    Request request("wglCreateContext", {Arg(RequestArg::kDC, hdc)});
    if (ShouldFail(kWglCreateContext))
        return request.Return<HGLRC>(RequestArg::kContext, nullptr);
    int windowSlot = DCWindowSlot(hdc);
    if (windowSlot < 0 || !g_layer.windows[windowSlot].nativeGL)
        return request.Return<HGLRC>(RequestArg::kContext, nullptr);
    int slot = 0;
    while (slot < kMaxContexts && g_layer.contexts[slot].used)
        ++slot;
    if (slot == kMaxContexts)
        return request.Return<HGLRC>(RequestArg::kContext, nullptr);
    void* gl = NativeCreateContext(windowSlot);
    if (!gl) {
        std::fprintf(stderr, "%s: wglCreateContext: %s\n", NativeProgramName(), NativeError());
        RestoreCurrent();
        return request.Return<HGLRC>(RequestArg::kContext, nullptr);
    }
    // A back end may make a new context current; WGL does not, so give back what was current.
    RestoreCurrent();
    ContextRecord& context = g_layer.contexts[slot];
    context.used = true;
    context.generation = NextGeneration(context.generation);
    context.gl = gl;
    return request.Return<HGLRC>(RequestArg::kContext, ContextHandle(slot));
}

BOOL WINAPI wglMakeCurrent(HDC hdc, HGLRC hglrc)
{
    Request request("wglMakeCurrent", {Arg(RequestArg::kDC, hdc), Arg(RequestArg::kContext, hglrc)});
    if (ShouldFail(kWglMakeCurrent))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    // Releasing with nothing current fails on Win32 (and so Kill reports it).
    if (!hglrc) {
        if (ContextSlot(g_layer.currentRC) < 0)
            return request.Return<BOOL>(RequestArg::kBool, FALSE);
        ReleaseCurrent();
        return request.Return<BOOL>(RequestArg::kBool, TRUE);
    }
    int contextSlot = ContextSlot(hglrc);
    int windowSlot = DCWindowSlot(hdc);
    // On failure WGL leaves no context current.
    if (contextSlot < 0 || windowSlot < 0 || !g_layer.windows[windowSlot].nativeGL) {
        ReleaseCurrent();
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    }
    if (!NativeMakeCurrent(windowSlot, g_layer.contexts[contextSlot].gl)) {
        std::fprintf(stderr, "%s: wglMakeCurrent: %s\n", NativeProgramName(), NativeError());
        ReleaseCurrent();
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    }
    g_layer.currentDC = hdc;
    g_layer.currentRC = hglrc;
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

BOOL WINAPI wglDeleteContext(HGLRC hglrc)
{
    Request request("wglDeleteContext", {Arg(RequestArg::kContext, hglrc)});
    if (ShouldFail(kWglDeleteContext))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    int slot = ContextSlot(hglrc);
    if (slot < 0)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    if (g_layer.currentRC == hglrc)
        ReleaseCurrent();
    NativeDeleteContext(g_layer.contexts[slot].gl);
    g_layer.contexts[slot].gl = nullptr;
    g_layer.contexts[slot].used = false;
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

PROC WINAPI wglGetProcAddress(LPCSTR lpszProc)
{
    Request request("wglGetProcAddress", {Arg(RequestArg::kText, lpszProc)});
    if (ShouldFail(kWglGetProcAddress))
        return request.Return<PROC>(RequestArg::kProc, nullptr);
    if (!lpszProc || ContextSlot(g_layer.currentRC) < 0)
        return request.Return<PROC>(RequestArg::kProc, nullptr);
    for (const ExtensionEntry& entry : kExtensionFunctions) {
        if (std::strcmp(entry.function, lpszProc) == 0)
            return request.Return<PROC>(RequestArg::kProc, NativeProcAddress(lpszProc, entry.extension));
    }
    return request.Return<PROC>(RequestArg::kProc, nullptr);
}

HGLRC WINAPI wglGetCurrentContext(void)
{
    return ContextSlot(g_layer.currentRC) >= 0 ? g_layer.currentRC : nullptr;
}

HDC WINAPI wglGetCurrentDC(void)
{
    return ContextSlot(g_layer.currentRC) >= 0 ? g_layer.currentDC : nullptr;
}
