// Web back end: the page's canvas as the window's client area, and its WebGL
// context. The canvas is sized to the client area and the caption becomes the
// page's title. WebGL fixes a canvas's buffers with its first context, so the
// context is made when the pixel format is set, with the buffers the format
// asks for; a format whose depth or stencil buffer the browser did not give
// is refused, as a format no visual has is refused natively. A canvas keeps
// its one context for life: a later window gets the same one.
#include "web.h"

#include <cstdio>

namespace {

using namespace layer;

char g_error[160];

void SetError(const char* text)
{
    std::snprintf(g_error, sizeof g_error, "%s", text);
}

// The browser's WebGL for the window's format; false, with the reason, when it
// gives none or lacks a buffer the format asks for.
bool MakeContext(const WindowRecord& window, const PIXELFORMATDESCRIPTOR& format)
{
    static bool s_toldNoWebGL = false;
    int width = window.clientWidth > 0 ? window.clientWidth : 1;
    int height = window.clientHeight > 0 ? window.clientHeight : 1;
    if (!umbracast_web_create_context(width, height, format.cAlphaBits > 0, format.cDepthBits > 0,
                                      format.cStencilBits > 0)) {
        SetError("this browser offers no WebGL");
        if (!s_toldNoWebGL) {
            umbracast_web_show_line("This browser offers no WebGL, which the demo needs to draw.");
            s_toldNoWebGL = true;
        }
        return false;
    }
    int alphaBits = 0, depthBits = 0, stencilBits = 0;
    umbracast_web_buffer_bits(&alphaBits, &depthBits, &stencilBits);
    if ((format.cStencilBits > 0 && stencilBits == 0) || (format.cDepthBits > 0 && depthBits == 0) ||
        (format.cAlphaBits > 0 && alphaBits == 0)) {
        std::snprintf(g_error, sizeof g_error,
                      "the browser's WebGL has no matching buffers (asked for %d depth, %d stencil, %d alpha bits; "
                      "got %d, %d, %d)",
                      format.cDepthBits, format.cStencilBits, format.cAlphaBits, depthBits, stencilBits, alphaBits);
        return false;
    }
    return true;
}

} // namespace

namespace layer {

const char* NativeError()
{
    return g_error;
}

bool NativeCreateWindow(int slot, const PIXELFORMATDESCRIPTOR* format)
{
    if (g_canvasSlot >= 0 && g_canvasSlot != slot && g_layer.windows[g_canvasSlot].used &&
        g_layer.windows[g_canvasSlot].native) {
        SetError("the page's one canvas belongs to another window");
        return false;
    }
    const WindowRecord& window = g_layer.windows[slot];
    if (format && !MakeContext(window, *format))
        return false;
    g_canvasSlot = slot;
    ShowTitle(window.title);
    umbracast_web_take_canvas();
    return true;
}

void NativeDestroyWindow(int slot)
{
    if (g_canvasSlot != slot)
        return;
    g_canvasSlot = -1;
    // As natively, a context left current on a window that is gone draws nothing.
    umbracast_web_make_current(0);
}

// The canvas stays on the page: showing, hiding, raising and the window
// commands are the page's, not the program's.
void NativeShowWindow(int, bool) {}
void NativeRaiseWindow(int) {}
void NativeMinimizeWindow(int) {}
void NativeRestoreWindow(int) {}
void NativeMaximizeWindow(int) {}

void* NativeCreateContext(int windowSlot)
{
    (void)windowSlot;
    // The canvas's one context; any non-null token stands for it.
    static int s_context;
    return &s_context;
}

void NativeDeleteContext(void*) {}

bool NativeMakeCurrent(int windowSlot, void* context)
{
    (void)context;
    return umbracast_web_make_current(windowSlot >= 0) != 0;
}

void NativeSwap(int windowSlot)
{
    (void)windowSlot;
    static int s_frame = 0;
    umbracast_web_before_swap(++s_frame);
    // The browser presents the canvas when the program gives it its turn.
    WaitForFrame(false);
}

PROC NativeProcAddress(const char* name, const char* extension)
{
    // The emulation has none of the extension functions the layer lists
    // (multitexture coordinates in immediate mode, locked arrays): as natively
    // without the extension, none is found.
    (void)name;
    (void)extension;
    return nullptr;
}

} // namespace layer
