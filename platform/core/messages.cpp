// The message queue, for every back end: PeekMessageA has the back end pump
// its window system once, which turns window events into direct procedure
// calls (sent messages) and posted input, then hands out the oldest posted
// message (other posted messages before keyboard and mouse input, as Win32
// does), and WM_QUIT only once nothing else is posted. GetMessageA and
// WaitMessage wait in the back end (never spinning) until there is something.
// Faithful: posted order, input after other posted messages, the window (-1:
// none) and range filters, quit as a flag plus code that no range keeps back,
// GetMessageA's three results, WaitMessage waiting for a message no peek has
// seen, TranslateMessage posting WM_CHAR/WM_SYSCHAR after their key down, a
// minimised window's size told only at its restore, default handling of
// close, system commands, Alt+F4 and the window text. Simplified: no paint or
// timer messages; TranslateMessage uses the characters the window system gave
// with the key (no dead-key state of its own); Alt or F10 alone does not
// enter menu mode (no menus); one thread, one queue.
#include "layer.h"

#include <cstring>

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

QueuedMessage& QueueAt(int position)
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
    // Posted messages first, then input: a pass for each.
    for (int pass = 0; pass < 2; ++pass) {
        const bool input = pass == 1;
        for (int position = 0; position < g_layer.queueCount; ++position) {
            const QueuedMessage& queued = QueueAt(position);
            if (queued.input != input || !Matches(queued.msg, hWnd, first, last))
                continue;
            *msg = queued.msg;
            if (input)
                TakeInputMessage(queued);
            if (remove)
                RemoveQueued(position);
            return true;
        }
    }
    return false;
}

bool Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, bool input, const char* text)
{
    // A null window posts to the thread, as PostThreadMessage does.
    if (hWnd && WindowSlot(hWnd) < 0)
        return false;
    if (g_layer.queueCount == kQueueCapacity)
        return false;
    QueuedMessage& queued = QueueAt(g_layer.queueCount);
    queued.msg = MSG{hWnd, message, wParam, lParam, MessageTime(), g_layer.input.cursor};
    queued.input = input;
    std::strncpy(queued.text, text, sizeof queued.text - 1);
    queued.text[sizeof queued.text - 1] = 0;
    ++g_layer.queueCount;
    ++g_layer.postSerial;
    return true;
}

// Win32 combines pointer moves: a move waiting as the last input for the same
// window and with the same buttons takes the new position instead.
bool MergeMouseMove(HWND hWnd, WPARAM wParam, LPARAM lParam)
{
    if (g_layer.queueCount == 0)
        return false;
    QueuedMessage& last = QueueAt(g_layer.queueCount - 1);
    if (!last.input || last.msg.message != WM_MOUSEMOVE || last.msg.hwnd != hWnd || last.msg.wParam != wParam)
        return false;
    last.msg.lParam = lParam;
    last.msg.time = MessageTime();
    last.msg.pt = g_layer.input.cursor;
    ++g_layer.postSerial;
    return true;
}

void CopyWindowText(char* target, size_t size, const char* text)
{
    if (size == 0)
        return;
    std::strncpy(target, text ? text : "", size - 1);
    target[size - 1] = 0;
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

bool PostFromSystem(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam, bool input, const char* text)
{
    if (input && message == WM_MOUSEMOVE && MergeMouseMove(hWnd, wParam, lParam))
        return true;
    return Post(hWnd, message, wParam, lParam, input, text);
}

void DropPostedMessages(HWND hWnd)
{
    int kept = 0;
    for (int position = 0; position < g_layer.queueCount; ++position) {
        if (QueueAt(position).msg.hwnd != hWnd)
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
    g_layer.seenSerial = g_layer.postSerial;
    bool remove = (wRemoveMsg & PM_REMOVE) != 0;
    if (TakePosted(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, remove))
        return TRUE;
    if (!g_layer.quitPosted)
        return FALSE;
    *lpMsg = MSG{nullptr, WM_QUIT, WPARAM(g_layer.quitCode), 0, MessageTime(), g_layer.input.cursor};
    if (remove)
        g_layer.quitPosted = false;
    return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax)
{
    InsidePlatform inside;
    for (;;) {
        // Checked on every round: a sent message may destroy the window
        // meanwhile. -1 asks for the thread's own messages.
        if (!lpMsg || (hWnd && hWnd != reinterpret_cast<HWND>(-1) && WindowSlot(hWnd) < 0))
            return -1;
        if (PeekMessageA(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, PM_REMOVE))
            return lpMsg->message == WM_QUIT ? FALSE : TRUE;
        // Without a display nothing but the thread itself could post, and it
        // is waiting here: as on Win32, the wait has no end.
        if (g_layer.videoReady)
            NativeWaitEvent(kWaitForever);
        else
            NativeSleep(kWaitForever);
    }
}

BOOL WINAPI WaitMessage(void)
{
    InsidePlatform inside;
    for (;;) {
        if (g_layer.videoReady)
            NativePump();
        if (g_layer.postSerial != g_layer.seenSerial) {
            g_layer.seenSerial = g_layer.postSerial;
            return TRUE;
        }
        if (g_layer.videoReady)
            NativeWaitEvent(kWaitForever);
        else
            NativeSleep(kWaitForever);
    }
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg)
{
    if (!lpMsg)
        return FALSE;
    switch (lpMsg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        PostCharacters(*lpMsg);
        return TRUE;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        // Win32 counts every key message as translated, character or not.
        return TRUE;
    default:
        return FALSE;
    }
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
    ++g_layer.postSerial;
}

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    if (ShouldFail(kPostMessageA))
        return FALSE;
    return Post(hWnd, Msg, wParam, lParam, false, "");
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    InsidePlatform inside;
    return CallProcedure(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString)
{
    InsidePlatform inside;
    if (WindowSlot(hWnd) < 0)
        return FALSE;
    return CallProcedure(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount)
{
    InsidePlatform inside;
    if (lpString && nMaxCount > 0)
        lpString[0] = 0;
    if (WindowSlot(hWnd) < 0 || !lpString || nMaxCount <= 0)
        return 0;
    return int(CallProcedure(hWnd, WM_GETTEXT, WPARAM(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam)
{
    InsidePlatform inside;
    int slot = WindowSlot(hWnd);
    switch (Msg) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
        if (slot < 0)
            return FALSE;
        CopyWindowText(g_layer.windows[slot].title, sizeof g_layer.windows[slot].title,
                       reinterpret_cast<const char*>(lParam));
        if (g_layer.windows[slot].native)
            NativeSetTitle(slot, g_layer.windows[slot].title);
        return TRUE;
    case WM_GETTEXT:
        if (slot < 0 || wParam == 0 || !lParam)
            return 0;
        CopyWindowText(reinterpret_cast<char*>(lParam), size_t(wParam), g_layer.windows[slot].title);
        return LRESULT(std::strlen(reinterpret_cast<char*>(lParam)));
    case WM_GETTEXTLENGTH:
        return slot < 0 ? 0 : LRESULT(std::strlen(g_layer.windows[slot].title));
    case WM_SYSKEYDOWN:
        // Alt+F4 closes, through the same system command as the close box.
        if (wParam == VK_F4 && (lParam & (LPARAM(1) << 29)))
            PostFromSystem(hWnd, WM_SYSCOMMAND, SC_CLOSE, 0, false);
        return 0;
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
