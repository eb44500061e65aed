// The message queue, for every back end: PeekMessageA has the back end pump
// its window system once, which turns window events into direct procedure
// calls (sent messages), then hands out the oldest posted message, and WM_QUIT
// only once nothing else is posted.
// Faithful: posted order, the window (-1: none) and range filters, quit as a
// flag plus code that no range keeps back, a minimised window's size told only
// at its restore, default handling of close and system commands. Simplified: no keyboard, mouse or paint messages; no
// character messages from TranslateMessage; one thread, one queue.
#include "layer.h"

using namespace layer;

namespace {

bool Matches(const MSG& msg, HWND hWnd, UINT first, UINT last)
{
    // A window filter of -1 asks for the thread's own messages, posted to no window.
    if (hWnd == reinterpret_cast<HWND>(-1)) {
        if (msg.hwnd)
            return false;
    } else if (hWnd && msg.hwnd != hWnd) {
        return false;
    }
    if (first == 0 && last == 0)
        return true;
    return msg.message >= first && msg.message <= last;
}

MSG& QueueAt(int position)
{
    return g_layer.queue[(g_layer.queueHead + position) % kQueueCapacity];
}

void RemoveQueued(int position)
{
    if (position == 0) {
        g_layer.queueHead = (g_layer.queueHead + 1) % kQueueCapacity;
    } else {
        for (int i = position; i + 1 < g_layer.queueCount; ++i)
            QueueAt(i) = QueueAt(i + 1);
    }
    --g_layer.queueCount;
}

bool TakePosted(MSG* msg, HWND hWnd, UINT first, UINT last, bool remove)
{
    for (int position = 0; position < g_layer.queueCount; ++position) {
        if (!Matches(QueueAt(position), hWnd, first, last))
            continue;
        *msg = QueueAt(position);
        if (remove)
            RemoveQueued(position);
        return true;
    }
    return false;
}

void StoreClientSize(WindowRecord& window, int width, int height)
{
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    window.clientWidth = width;
    window.clientHeight = height;
    window.outer.right = window.outer.left + insets.left + width + insets.right;
    window.outer.bottom = window.outer.top + insets.top + height + insets.bottom;
}

// A WM_SIZE for a new client size; a size equal to the last one sent stays quiet.
void SendSize(int slot, int width, int height)
{
    WindowRecord& window = g_layer.windows[slot];
    if (width == window.lastSizeWidth && height == window.lastSizeHeight)
        return;
    window.lastSizeWidth = width;
    window.lastSizeHeight = height;
    StoreClientSize(window, width, height);
    CallProcedure(WindowHandle(slot), WM_SIZE, SIZE_RESTORED, MAKELPARAM(width, height));
}

} // namespace

namespace layer {

void NoteResized(int slot, int width, int height)
{
    // A minimised window's size is 0 x 0 to its procedure: a size the window
    // system gives it meanwhile is the one it comes back with, told then.
    WindowRecord& window = g_layer.windows[slot];
    if (window.minimized) {
        if (width > 0 && height > 0)
            StoreClientSize(window, width, height);
        return;
    }
    SendSize(slot, width, height);
}

void NoteMoved(int slot, int clientX, int clientY)
{
    WindowRecord& window = g_layer.windows[slot];
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    LONG width = window.outer.right - window.outer.left;
    LONG height = window.outer.bottom - window.outer.top;
    window.outer.left = clientX - insets.left;
    window.outer.top = clientY - insets.top;
    window.outer.right = window.outer.left + width;
    window.outer.bottom = window.outer.top + height;
    CallProcedure(WindowHandle(slot), WM_MOVE, 0, MAKELPARAM(clientX, clientY));
}

void NoteMinimized(int slot)
{
    MinimizeWindow(WindowHandle(slot), false);
}

void NoteRestored(int slot)
{
    RestoreWindow(WindowHandle(slot), false);
}

void NoteCloseRequest(int slot)
{
    // The close box, Alt+F4 and the window manager's close all arrive so on
    // Windows; a close request from the window system is posted, not sent.
    PostMessageA(WindowHandle(slot), WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DropPostedMessages(HWND hWnd)
{
    int kept = 0;
    for (int position = 0; position < g_layer.queueCount; ++position) {
        if (QueueAt(position).hwnd != hWnd)
            QueueAt(kept++) = QueueAt(position);
    }
    g_layer.queueCount = kept;
}

} // namespace layer

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg)
{
    InsidePlatform inside;
    if (!lpMsg)
        return FALSE;
    // Without a display there are no windows and so no events to look at.
    if (g_layer.videoReady)
        NativePump();
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (TakePosted(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
        return TRUE;
    if (!g_layer.quitPosted)
        return FALSE;
    *lpMsg = MSG{nullptr, WM_QUIT, WPARAM(g_layer.quitCode), 0, NativeTicks(), POINT{0, 0}};
    if (remove)
        g_layer.quitPosted = false;
    return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    // No keyboard messages, so never a character message to add.
    (void)lpMsg;
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg)
{
    InsidePlatform inside;
    if (!lpMsg || !lpMsg->hwnd)
        return 0;
    return CallProcedure(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

void WINAPI PostQuitMessage(int nExitCode)
{
    g_layer.quitPosted = true;
    g_layer.quitCode = nExitCode;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (ShouldFail(kPostMessageA))
        return FALSE;
    // A null window posts to the thread, as PostThreadMessage does.
    if (hWnd && WindowSlot(hWnd) < 0)
        return FALSE;
    if (g_layer.queueCount == kQueueCapacity)
        return FALSE;
    QueueAt(g_layer.queueCount) = MSG{hWnd, Msg, wParam, lParam, NativeTicks(), POINT{0, 0}};
    ++g_layer.queueCount;
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    InsidePlatform inside;
    return CallProcedure(hWnd, Msg, wParam, lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    InsidePlatform inside;
    (void)lParam;
    int slot = WindowSlot(hWnd);
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_ACTIVATE:
        // An activated window that is not minimised takes the focus.
        if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam) && slot >= 0 && !g_layer.windows[slot].minimized)
            SetFocus(hWnd);
        return 0;
    case WM_CLOSE:
        DestroyWindow(hWnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command belong to the system.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(hWnd, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            MinimizeWindow(hWnd, true);
            break;
        case SC_MAXIMIZE:
            if (slot >= 0 && g_layer.windows[slot].native)
                NativeMaximizeWindow(slot);
            break;
        case SC_RESTORE:
            if (slot >= 0 && g_layer.windows[slot].minimized)
                RestoreWindow(hWnd, true);
            else if (slot >= 0 && g_layer.windows[slot].native)
                NativeRestoreWindow(slot);
            break;
        default:
            // SC_SCREENSAVE, SC_MONITORPOWER: the window systems here keep
            // the screen saver off while the program shows a window.
            break;
        }
        return 0;
    default:
        return 0;
    }
}
