// Core of the platform layer, shared by every back end: the state record, lazy
// start-up of the display with honest failure when there is none, handle
// look-ups, the procedure call that every sent message goes through, and what
// the window system reports turned into messages.
// Simplified: one thread, one display, fixed-size tables (32 windows, classes, contexts).
#include "layer.h"

namespace layer {

State g_layer;

bool EnsureVideo()
{
    if (g_layer.videoReady)
        return true;
    // The environment does not change under a running program: one try.
    if (g_layer.videoFailed)
        return false;
    if (!NativeStartVideo()) {
        g_layer.videoFailed = true;
        return false;
    }
    g_layer.videoReady = true;
    NativeShowCursor(g_layer.cursorCount >= 0);
    return true;
}

int WindowSlot(HWND hWnd)
{
    uint16_t generation = 0;
    int slot = UnpackHandle(hWnd, kTagWindow, kMaxWindows, &generation);
    if (slot < 0 || !g_layer.windows[slot].used || g_layer.windows[slot].generation != generation)
        return -1;
    return slot;
}

int DCWindowSlot(HDC hDC)
{
    uint16_t generation = 0;
    int slot = UnpackHandle(hDC, kTagDC, kMaxWindows, &generation);
    if (slot >= 0)
        return g_layer.windows[slot].used && g_layer.windows[slot].generation == generation ? slot : -1;
    int common = UnpackHandle(hDC, kTagCommonDC, kMaxCommonDCs, &generation);
    if (common < 0 || !g_layer.commonDCs[common].used || g_layer.commonDCs[common].generation != generation)
        return -1;
    const CommonDCRecord& dc = g_layer.commonDCs[common];
    const WindowRecord& window = g_layer.windows[dc.windowSlot];
    return window.used && window.generation == dc.windowGeneration ? dc.windowSlot : -1;
}

void ReleaseCommonDCs(int windowSlot)
{
    for (CommonDCRecord& dc : g_layer.commonDCs) {
        if (dc.used && dc.windowSlot == windowSlot)
            dc.used = false;
    }
}

int ContextSlot(HGLRC hRC)
{
    uint16_t generation = 0;
    int slot = UnpackHandle(hRC, kTagContext, kMaxContexts, &generation);
    if (slot < 0 || !g_layer.contexts[slot].used || g_layer.contexts[slot].generation != generation)
        return -1;
    return slot;
}

HWND WindowHandle(int slot)
{
    return static_cast<HWND>(PackHandle(kTagWindow, slot, g_layer.windows[slot].generation));
}

HDC DCHandle(int slot)
{
    return static_cast<HDC>(PackHandle(kTagDC, slot, g_layer.windows[slot].generation));
}

HGLRC ContextHandle(int slot)
{
    return static_cast<HGLRC>(PackHandle(kTagContext, slot, g_layer.contexts[slot].generation));
}

HINSTANCE ModuleHandle()
{
    return static_cast<HINSTANCE>(PackHandle(kTagModule, 0, 1));
}

LRESULT CallProcedure(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || !g_layer.windows[slot].proc)
        return 0;
    // The record may be gone or reused once the procedure returns.
    WNDPROC proc = g_layer.windows[slot].proc;
    // What the procedure asks for is the program's request again.
    int depth = g_layer.requestDepth;
    g_layer.requestDepth = 0;
    ++g_layer.procedureDepth;
    LRESULT result = proc(hWnd, message, wParam, lParam);
    --g_layer.procedureDepth;
    g_layer.requestDepth = depth;
    return result;
}

void DestroyEverything()
{
    if (g_layer.videoReady && g_layer.currentRC)
        NativeMakeCurrent(-1, nullptr);
    g_layer.currentDC = nullptr;
    g_layer.currentRC = nullptr;
    for (ContextRecord& context : g_layer.contexts) {
        if (context.used && context.gl)
            NativeDeleteContext(context.gl);
        context.used = false;
        context.gl = nullptr;
    }
    for (int slot = 0; slot < kMaxWindows; ++slot) {
        if (g_layer.windows[slot].used) {
            ForgetWindowInput(WindowHandle(slot));
            DestroyNativeWindow(slot);
        }
        g_layer.windows[slot].used = false;
    }
    g_layer.input = InputState{};
    for (ClassRecord& windowClass : g_layer.classes)
        windowClass.used = false;
    for (CommonDCRecord& dc : g_layer.commonDCs)
        dc.used = false;
}

} // namespace layer
