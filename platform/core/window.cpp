// Window classes and windows, for every back end. A window is a record first;
// its native window appears only in SetPixelFormat (or ShowWindow without a
// format), because a window system may fix the window's visual (X) or its
// drawing buffer (a canvas's WebGL context) when it makes the window.
// Faithful: class rules, creation/destruction message order (creation sends
// WM_NCCREATE and WM_CREATE only; the first show brings the first WM_SIZE and
// WM_MOVE), the styles Win32 adds to a top-level window (clipping, caption,
// raised edge) and reports back, a new resizable window shrunk to the screen
// plus its frame, stale handles failing, the window text through WM_SETTEXT
// and WM_GETTEXT. Simplified: every window is top-level (no parents, menus
// only count in the frame), frame metrics are fixed, focus and activation are
// bookkeeping that follows the program's calls and the window system's focus
// moving to one of its windows (see input.cpp).
#include "layer.h"

#include <cstdio>
#include <cstring>
#include <strings.h>

using namespace layer;

namespace {

// Frame metrics of a 96-dpi desktop: sizing frame, caption, dialog frame, border, menu bar.
constexpr LONG kSizingFrame = 8;
constexpr LONG kCaption = 23;
constexpr LONG kDialogFrame = 3;
constexpr LONG kBorder = 1;
constexpr LONG kMenuBar = 20;
constexpr LONG kClientEdge = 2;
// Where Windows parks a minimised top-level window: -32000, as a 16-bit word.
constexpr WORD kMinimizedPosition = WORD(0x10000 - 32000);

HINSTANCE NormaliseInstance(HINSTANCE instance)
{
    // Windows takes a null instance to mean the program's own module.
    return instance ? instance : ModuleHandle();
}

int FindClass(LPCSTR name, HINSTANCE instance)
{
    if (!name)
        return -1;
    instance = NormaliseInstance(instance);
    for (int slot = 0; slot < kMaxClasses; ++slot) {
        const ClassRecord& windowClass = g_layer.classes[slot];
        if (windowClass.used && windowClass.instance == instance && strcasecmp(windowClass.name, name) == 0)
            return slot;
    }
    return -1;
}

void CopyText(char* target, size_t size, const char* text)
{
    std::snprintf(target, size, "%s", text ? text : "");
}

// Win32 clips every top-level window against its siblings, and gives one
// that is not a popup a caption whether asked for or not.
DWORD TopLevelStyle(DWORD style)
{
    if (style & WS_CHILD)
        return style;
    style |= WS_CLIPSIBLINGS;
    if (!(style & WS_POPUP))
        style |= WS_CAPTION;
    return style;
}

// Win32 manages the raised edge itself: a window with a dialog frame or a
// sizing frame (a caption includes the former) has it, any other has not.
DWORD TopLevelExStyle(DWORD style, DWORD exStyle)
{
    if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (exStyle & WS_EX_DLGMODALFRAME))
        return exStyle | WS_EX_WINDOWEDGE;
    return exStyle & ~DWORD(WS_EX_WINDOWEDGE);
}

// Win32 keeps a new window that can be sized by the user (an overlapped one,
// or any with a sizing frame) within its maximum tracking size: the screen
// plus the sizing frame on both sides and 4 pixels more. A larger one is made
// smaller, so its client area is less than asked for; nothing is made larger.
void ShrinkToMaxTrackSize(DWORD style, int* width, int* height)
{
    if (!(style & WS_THICKFRAME) && (style & (WS_POPUP | WS_CHILD)))
        return;
    NativeMode screen;
    DWORD bits = 0;
    if (!CurrentMode(&screen, &bits))
        return;
    const int maxWidth = screen.width + 2 * kSizingFrame + 4;
    const int maxHeight = screen.height + 2 * kSizingFrame + 4;
    if (*width > maxWidth)
        *width = maxWidth;
    if (*height > maxHeight)
        *height = maxHeight;
}

// The first WM_SIZE and WM_MOVE of a window, which Win32 sends at its first show.
void SendFirstSizeAndMove(HWND hWnd)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || g_layer.windows[slot].sizeSent)
        return;
    WindowRecord& window = g_layer.windows[slot];
    window.sizeSent = true;
    window.lastSizeWidth = window.clientWidth;
    window.lastSizeHeight = window.clientHeight;
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    LPARAM origin = MAKELPARAM(window.outer.left + insets.left, window.outer.top + insets.top);
    CallProcedure(hWnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(window.clientWidth, window.clientHeight));
    CallProcedure(hWnd, WM_MOVE, 0, origin);
}

// Sends activation to a window that is not yet the active one; its default
// handling of WM_ACTIVATE gives it the focus, as on Win32. `how` is
// WA_ACTIVE, or WA_CLICKACTIVE for an activation by a mouse click.
void Activate(HWND hWnd, WORD how = WA_ACTIVE)
{
    if (g_layer.active == hWnd && WindowSlot(hWnd) >= 0)
        return;
    HWND previous = WindowSlot(g_layer.active) >= 0 ? g_layer.active : nullptr;
    g_layer.active = hWnd;
    if (previous)
        CallProcedure(previous, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
    else
        CallProcedure(hWnd, WM_ACTIVATEAPP, TRUE, 0);
    CallProcedure(hWnd, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(previous));
}

// A window on its way out first gives up activation and focus; with no other
// window of the program to take them, the program is deactivated too.
void Deactivate(HWND hWnd)
{
    if (g_layer.active == hWnd) {
        g_layer.active = nullptr;
        CallProcedure(hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
        CallProcedure(hWnd, WM_ACTIVATEAPP, FALSE, 0);
    }
    if (g_layer.focus == hWnd) {
        g_layer.focus = nullptr;
        CallProcedure(hWnd, WM_KILLFOCUS, 0, 0);
    }
}

} // namespace

namespace layer {

void ActivateWindow(HWND hWnd, WORD how)
{
    Activate(hWnd, how);
}

void DeactivateWindow(HWND hWnd)
{
    Deactivate(hWnd);
}

RECT FrameInsets(DWORD style, DWORD exStyle, bool menu)
{
    LONG frame = 0;
    if (style & WS_THICKFRAME)
        frame = kSizingFrame;
    else if (style & WS_DLGFRAME)
        frame = kDialogFrame;
    else if (style & WS_BORDER)
        frame = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        frame += kClientEdge;
    LONG top = frame;
    if ((style & WS_CAPTION) == WS_CAPTION)
        top += kCaption;
    if (menu)
        top += kMenuBar;
    RECT insets = {frame, top, frame, frame};
    return insets;
}

bool CreateNativeWindow(int slot, const PIXELFORMATDESCRIPTOR* format)
{
    DestroyNativeWindow(slot);
    if (!NativeCreateWindow(slot, format))
        return false;
    g_layer.windows[slot].native = true;
    g_layer.windows[slot].nativeGL = format != nullptr;
    return true;
}

void MinimizeWindow(HWND hWnd, bool askNative)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || g_layer.windows[slot].minimized)
        return;
    if (g_layer.focus == hWnd) {
        g_layer.focus = nullptr;
        CallProcedure(hWnd, WM_KILLFOCUS, 0, 0);
    }
    if ((slot = WindowSlot(hWnd)) < 0)
        return;
    WindowRecord& window = g_layer.windows[slot];
    window.minimized = true;
    window.lastSizeWidth = 0;
    window.lastSizeHeight = 0;
    if (askNative && window.native)
        NativeMinimizeWindow(slot);
    CallProcedure(hWnd, WM_MOVE, 0, MAKELPARAM(kMinimizedPosition, kMinimizedPosition));
    CallProcedure(hWnd, WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
}

void RestoreWindow(HWND hWnd, bool askNative)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || !g_layer.windows[slot].minimized)
        return;
    WindowRecord& window = g_layer.windows[slot];
    window.minimized = false;
    window.lastSizeWidth = window.clientWidth;
    window.lastSizeHeight = window.clientHeight;
    if (askNative && window.native)
        NativeRestoreWindow(slot);
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    LPARAM origin = MAKELPARAM(window.outer.left + insets.left, window.outer.top + insets.top);
    LPARAM size = MAKELPARAM(window.clientWidth, window.clientHeight);
    CallProcedure(hWnd, WM_MOVE, 0, origin);
    CallProcedure(hWnd, WM_SIZE, SIZE_RESTORED, size);
    // Restored, the active window takes the focus back and is told it is active.
    if (WindowSlot(hWnd) >= 0 && g_layer.active == hWnd) {
        SetFocus(hWnd);
        CallProcedure(hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
    }
}

void DestroyNativeWindow(int slot)
{
    WindowRecord& window = g_layer.windows[slot];
    if (!window.native)
        return;
    // A window system may release a context current on the window it
    // destroys; WGL keeps it current (with a DC that is gone) until the thread
    // releases it, so the layer's record stays and only the native side goes.
    NativeDestroyWindow(slot);
    window.native = false;
    window.nativeGL = false;
}

} // namespace layer

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    Request request("GetModuleHandleA", {Arg(RequestArg::kText, lpModuleName)});
    if (ShouldFail(kGetModuleHandleA))
        return request.Return<HMODULE>(RequestArg::kModule, nullptr);
    // Only the program itself is a module here.
    return request.Return<HMODULE>(RequestArg::kModule, lpModuleName ? nullptr : ModuleHandle());
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* lpWndClass)
{
    Request request("RegisterClassA", {Arg(RequestArg::kClass, lpWndClass)});
    if (ShouldFail(kRegisterClassA))
        return request.Return<ATOM>(RequestArg::kAtom, 0);
    if (!lpWndClass || !lpWndClass->lpszClassName || !lpWndClass->lpfnWndProc)
        return request.Return<ATOM>(RequestArg::kAtom, 0);
    if (std::strlen(lpWndClass->lpszClassName) >= size_t(kMaxClassName))
        return request.Return<ATOM>(RequestArg::kAtom, 0);
    if (FindClass(lpWndClass->lpszClassName, lpWndClass->hInstance) >= 0)
        return request.Return<ATOM>(RequestArg::kAtom, 0);
    for (int slot = 0; slot < kMaxClasses; ++slot) {
        ClassRecord& windowClass = g_layer.classes[slot];
        if (windowClass.used)
            continue;
        windowClass.used = true;
        windowClass.generation = NextGeneration(windowClass.generation);
        CopyText(windowClass.name, sizeof windowClass.name, lpWndClass->lpszClassName);
        windowClass.instance = NormaliseInstance(lpWndClass->hInstance);
        windowClass.proc = lpWndClass->lpfnWndProc;
        windowClass.style = lpWndClass->style;
        windowClass.cursor = lpWndClass->hCursor;
        // Class atoms live in 0xC000..0xFFFF.
        return request.Return<ATOM>(RequestArg::kAtom, ATOM(0xC000 + slot));
    }
    return request.Return<ATOM>(RequestArg::kAtom, 0);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance)
{
    Request request("UnregisterClassA", {Arg(RequestArg::kResource, lpClassName), Arg(RequestArg::kModule, hInstance)});
    if (ShouldFail(kUnregisterClassA))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    int classSlot = FindClass(lpClassName, hInstance);
    if (classSlot < 0)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    for (const WindowRecord& window : g_layer.windows) {
        if (window.used && window.classSlot == classSlot)
            return request.Return<BOOL>(RequestArg::kBool, FALSE);
    }
    g_layer.classes[classSlot].used = false;
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle)
{
    Request request("AdjustWindowRectEx", {Arg(RequestArg::kRect, lpRect), Arg(RequestArg::kHex, dwStyle),
                                           Arg(RequestArg::kBool, bMenu), Arg(RequestArg::kHex, dwExStyle)});
    if (ShouldFail(kAdjustWindowRectEx) || !lpRect)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    RECT insets = FrameInsets(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= insets.left;
    lpRect->top -= insets.top;
    lpRect->right += insets.right;
    lpRect->bottom += insets.bottom;
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance, LPVOID lpParam)
{
    Request request("CreateWindowExA",
                    {Arg(RequestArg::kHex, dwExStyle), Arg(RequestArg::kResource, lpClassName),
                     Arg(RequestArg::kText, lpWindowName), Arg(RequestArg::kHex, dwStyle), Arg(RequestArg::kInt, X),
                     Arg(RequestArg::kInt, Y), Arg(RequestArg::kInt, nWidth), Arg(RequestArg::kInt, nHeight),
                     Arg(RequestArg::kWindow, hWndParent), Arg(RequestArg::kMenu, hMenu),
                     Arg(RequestArg::kModule, hInstance), Arg(RequestArg::kPointer, lpParam)});
    if (ShouldFail(kCreateWindowExA))
        return request.Return<HWND>(RequestArg::kWindow, nullptr);
    int classSlot = FindClass(lpClassName, hInstance);
    if (classSlot < 0 || !EnsureVideo())
        return request.Return<HWND>(RequestArg::kWindow, nullptr);
    int slot = 0;
    while (slot < kMaxWindows && g_layer.windows[slot].used)
        ++slot;
    if (slot == kMaxWindows)
        return request.Return<HWND>(RequestArg::kWindow, nullptr);

    WindowRecord& window = g_layer.windows[slot];
    uint16_t generation = NextGeneration(window.generation);
    std::memset(&window, 0, sizeof window);
    window.used = true;
    window.generation = generation;
    window.classSlot = classSlot;
    window.proc = g_layer.classes[classSlot].proc;
    window.style = TopLevelStyle(dwStyle) & ~(WS_VISIBLE | WS_MINIMIZE);
    window.exStyle = TopLevelExStyle(window.style, dwExStyle);
    window.hasMenu = hMenu != nullptr;
    CopyText(window.title, sizeof window.title, lpWindowName);
    // The creation messages still tell the size asked for, as on Win32.
    int width = nWidth;
    int height = nHeight;
    ShrinkToMaxTrackSize(dwStyle, &width, &height);
    window.outer = RECT{X, Y, X + (width > 0 ? width : 0), Y + (height > 0 ? height : 0)};
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    window.clientWidth = int(window.outer.right - window.outer.left - insets.left - insets.right);
    window.clientHeight = int(window.outer.bottom - window.outer.top - insets.top - insets.bottom);
    if (window.clientWidth < 0)
        window.clientWidth = 0;
    if (window.clientHeight < 0)
        window.clientHeight = 0;
    window.lastSizeWidth = window.clientWidth;
    window.lastSizeHeight = window.clientHeight;
    HWND hWnd = WindowHandle(slot);

    CREATESTRUCTA create = {lpParam,
                            NormaliseInstance(hInstance),
                            hMenu,
                            hWndParent,
                            nHeight,
                            nWidth,
                            Y,
                            X,
                            LONG(dwStyle),
                            window.title,
                            lpClassName,
                            dwExStyle};
    // No reference to the record survives a procedure call: it may destroy the window.
    if (!CallProcedure(hWnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
        if (WindowSlot(hWnd) >= 0)
            g_layer.windows[slot].used = false;
        return request.Return<HWND>(RequestArg::kWindow, nullptr);
    }
    if (WindowSlot(hWnd) < 0)
        return request.Return<HWND>(RequestArg::kWindow, nullptr);
    if (CallProcedure(hWnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
        DestroyWindow(hWnd);
        return request.Return<HWND>(RequestArg::kWindow, nullptr);
    }
    // Popups and children hear their first size right away; an overlapped
    // window only when it is first shown (so no context exists yet for a popup).
    if (dwStyle & (WS_POPUP | WS_CHILD))
        SendFirstSizeAndMove(hWnd);
    if (WindowSlot(hWnd) >= 0 && (dwStyle & WS_VISIBLE))
        ShowWindow(hWnd, SW_SHOW);
    return request.Return<HWND>(RequestArg::kWindow, WindowSlot(hWnd) >= 0 ? hWnd : nullptr);
}

BOOL WINAPI DestroyWindow(HWND hWnd)
{
    Request request("DestroyWindow", {Arg(RequestArg::kWindow, hWnd)});
    if (ShouldFail(kDestroyWindow))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    // A procedure destroying its window again from WM_DESTROY: already under way.
    if (g_layer.windows[slot].destroying)
        return request.Return<BOOL>(RequestArg::kBool, TRUE);
    g_layer.windows[slot].destroying = true;
    ForgetWindowInput(hWnd);
    Deactivate(hWnd);
    CallProcedure(hWnd, WM_DESTROY, 0, 0);
    CallProcedure(hWnd, WM_NCDESTROY, 0, 0);
    // Nothing else frees a record while it is being destroyed.
    DestroyNativeWindow(slot);
    ReleaseCommonDCs(slot);
    DropPostedMessages(hWnd);
    g_layer.windows[slot].used = false;
    g_layer.windows[slot].destroying = false;
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

BOOL WINAPI IsWindow(HWND hWnd)
{
    return WindowSlot(hWnd) >= 0;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect)
{
    Request request("GetClientRect", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kPointer, lpRect)});
    int slot = WindowSlot(hWnd);
    if (slot < 0 || !lpRect)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    // A minimised window has no client area.
    const WindowRecord& window = g_layer.windows[slot];
    *lpRect = window.minimized ? RECT{0, 0, 0, 0} : RECT{0, 0, window.clientWidth, window.clientHeight};
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow)
{
    Request request("ShowWindow", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kShowCommand, nCmdShow)});
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    bool wasVisible = g_layer.windows[slot].visible;
    if (nCmdShow == SW_HIDE) {
        if (!wasVisible)
            return request.Return<BOOL>(RequestArg::kBool, FALSE);
        g_layer.windows[slot].visible = false;
        if (g_layer.windows[slot].native)
            NativeShowWindow(slot, false);
        CallProcedure(hWnd, WM_SHOWWINDOW, FALSE, 0);
        return request.Return<BOOL>(RequestArg::kBool, TRUE);
    }
    // Every other command shows the window as it is.
    if (wasVisible)
        return request.Return<BOOL>(RequestArg::kBool, TRUE);
    if (!g_layer.windows[slot].native) {
        if (!EnsureVideo())
            return request.Return<BOOL>(RequestArg::kBool, FALSE);
        if (!CreateNativeWindow(slot, nullptr)) {
            std::fprintf(stderr, "%s: ShowWindow: %s\n", NativeProgramName(), NativeError());
            return request.Return<BOOL>(RequestArg::kBool, FALSE);
        }
    }
    g_layer.windows[slot].visible = true;
    NativeShowWindow(slot, true);
    CallProcedure(hWnd, WM_SHOWWINDOW, TRUE, 0);
    if (WindowSlot(hWnd) >= 0)
        Activate(hWnd);
    SendFirstSizeAndMove(hWnd);
    return request.Return<BOOL>(RequestArg::kBool, FALSE);
}

BOOL WINAPI IsWindowVisible(HWND hWnd)
{
    int slot = WindowSlot(hWnd);
    return slot >= 0 && g_layer.windows[slot].visible;
}

LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return 0;
    const WindowRecord& window = g_layer.windows[slot];
    switch (nIndex) {
    case GWL_STYLE:
        return LONG(window.style | (window.visible ? WS_VISIBLE : 0) | (window.minimized ? WS_MINIMIZE : 0));
    case GWL_EXSTYLE:
        return LONG(window.exStyle);
    default:
        return 0;
    }
}

DWORD WINAPI GetClassLongA(HWND hWnd, int nIndex)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || nIndex != GCL_STYLE)
        return 0;
    return g_layer.classes[g_layer.windows[slot].classSlot].style;
}

ULONG_PTR WINAPI GetClassLongPtrA(HWND hWnd, int nIndex)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return 0;
    const ClassRecord& windowClass = g_layer.classes[g_layer.windows[slot].classSlot];
    if (nIndex == GCL_STYLE)
        return windowClass.style;
    if (nIndex == GCLP_HCURSOR)
        return reinterpret_cast<ULONG_PTR>(windowClass.cursor);
    return 0;
}

BOOL WINAPI SetForegroundWindow(HWND hWnd)
{
    Request request("SetForegroundWindow", {Arg(RequestArg::kWindow, hWnd)});
    if (ShouldFail(kSetForegroundWindow))
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    int slot = WindowSlot(hWnd);
    if (slot < 0)
        return request.Return<BOOL>(RequestArg::kBool, FALSE);
    if (g_layer.windows[slot].visible && g_layer.windows[slot].native)
        NativeRaiseWindow(slot);
    Activate(hWnd);
    return request.Return<BOOL>(RequestArg::kBool, TRUE);
}

HWND WINAPI SetFocus(HWND hWnd)
{
    Request request("SetFocus", {Arg(RequestArg::kWindow, hWnd)});
    HWND previous = WindowSlot(g_layer.focus) >= 0 ? g_layer.focus : nullptr;
    if (hWnd && WindowSlot(hWnd) < 0)
        return request.Return<HWND>(RequestArg::kWindow, nullptr);
    if (hWnd == previous)
        return request.Return<HWND>(RequestArg::kWindow, previous);
    g_layer.focus = hWnd;
    if (previous)
        CallProcedure(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hWnd), 0);
    if (hWnd)
        CallProcedure(hWnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return request.Return<HWND>(RequestArg::kWindow, previous);
}

HWND WINAPI GetFocus(void)
{
    return WindowSlot(g_layer.focus) >= 0 ? g_layer.focus : nullptr;
}
