// Keyboard and mouse, for every back end: what the window system reports
// becomes the messages Win32 posts, with the key states, the capture, double
// clicks and the cursor position behind them.
// Faithful: key messages to the focus window (to the active one as WM_SYS...
// when no window has the focus), WM_SYSKEYDOWN/UP while Alt is held without
// Ctrl and for F10, and Alt released alone; lParam's repeat count, scan code,
// extended, context, previous-state and transition bits; a held key's repeats
// as WM_KEYDOWN with the previous state set; the characters of a key down
// (with Win32's own control characters for Return, Backspace, Tab, Esc and
// Ctrl+letter) in Windows-1252, '?' for any other; GetKeyState as of the
// last input message taken, with the toggle bit, and the left/right forms of
// Shift, Ctrl and Alt; mouse messages to the capture window or the window
// under the pointer, client coordinates as signed 16-bit halves, MK_ flags
// after the event, WM_MOUSEMOVE only when the pointer moved; the wheel to the focus window in screen coordinates;
// double clicks for CS_DBLCLKS classes within GetDoubleClickTime and a 4 x 4
// box; SetCapture/ReleaseCapture with WM_CAPTURECHANGED.
// Simplified: one thread, so a window of "another thread" cannot exist and
// SetCapture fails only for a handle that is not a window; no non-client
// mouse messages, WM_MOUSELEAVE, WM_SETCURSOR or WM_MOUSEACTIVATE (a click
// on an inactive window activates it with WA_CLICKACTIVE, as its default
// handling does);
// GetAsyncKeyState is the state as the back end last reported it (no
// "pressed since the last call" bit); the double-click time is fixed.
#include "layer.h"

#include <cstring>

using namespace layer;

namespace {

constexpr UINT kDoubleClickTime = 500;
// The box around a first click that a second one must fall into (SM_CXDOUBLECLK).
constexpr LONG kDoubleClickBox = 4;

constexpr BYTE kDown = 0x80;
constexpr BYTE kToggled = 0x01;

// The virtual key of each button, its MK_ flag, its messages and XBUTTON number.
struct ButtonInfo {
    UINT virtualKey;
    WORD flag;
    UINT down;
    UINT up;
    UINT doubleClick;
    WORD xButton;
};
constexpr ButtonInfo kButtons[] = {
    {VK_LBUTTON, MK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, 0},
    {VK_RBUTTON, MK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, 0},
    {VK_MBUTTON, MK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, 0},
    {VK_XBUTTON1, MK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON1},
    {VK_XBUTTON2, MK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, XBUTTON2},
};
constexpr int kButtonCount = int(sizeof kButtons / sizeof kButtons[0]);

// Windows-1252 at 0x80..0x9F, by Unicode code point; 0 where it has none
// (elsewhere it is Latin-1).
const uint16_t kCodePageHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

bool IsDown(const BYTE* table, UINT key)
{
    return (table[key] & kDown) != 0;
}

// The one physical key behind a generic Shift, Ctrl or Alt (0 for any other).
UINT SidedKey(UINT virtualKey, UINT scanCode, bool extended)
{
    switch (virtualKey) {
    case VK_SHIFT:
        return scanCode == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL:
        return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU:
        return extended ? VK_RMENU : VK_LMENU;
    default:
        return 0;
    }
}

// A key goes down or up in a state table; each press flips its toggle bit.
void SetKey(BYTE* table, UINT key, bool down)
{
    if (down) {
        if (!IsDown(table, key))
            table[key] ^= kToggled;
        table[key] |= kDown;
    } else {
        table[key] &= BYTE(~kDown);
    }
}

void ApplyKey(BYTE* table, UINT virtualKey, UINT scanCode, bool extended, bool down)
{
    UINT sided = SidedKey(virtualKey, scanCode, extended);
    if (!sided) {
        SetKey(table, virtualKey, down);
        return;
    }
    SetKey(table, sided, down);
    // The generic key is down while either of its two is.
    UINT left = virtualKey == VK_SHIFT ? VK_LSHIFT : virtualKey == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
    SetKey(table, virtualKey, IsDown(table, left) || IsDown(table, left + 1));
}

// The characters a key down makes: the window system's text, or the control
// characters Win32 makes itself. Ctrl without Alt makes only those (Ctrl
// with Alt is AltGr, whose characters stand).
void KeyCharacters(UINT virtualKey, bool ctrl, bool alt, const char* text, char* out)
{
    out[0] = 0;
    char control = 0;
    if (ctrl && !alt) {
        if (virtualKey >= 'A' && virtualKey <= 'Z')
            control = char(virtualKey - 'A' + 1);
        else if (virtualKey == VK_OEM_4 || virtualKey == VK_OEM_5 || virtualKey == VK_OEM_6)
            control = char(0x1B + (virtualKey == VK_OEM_5 ? 1 : virtualKey == VK_OEM_6 ? 2 : 0));
        else if (virtualKey == VK_RETURN)
            control = '\n';
        else if (virtualKey == VK_BACK)
            control = 0x7F;
        else if (virtualKey == VK_SPACE)
            control = ' ';
    } else if (text && text[0]) {
        std::strncpy(out, text, kMaxKeyText - 1);
        out[kMaxKeyText - 1] = 0;
        return;
    } else if (virtualKey == VK_RETURN) {
        control = '\r';
    } else if (virtualKey == VK_BACK) {
        control = 0x08;
    } else if (virtualKey == VK_TAB) {
        control = '\t';
    } else if (virtualKey == VK_ESCAPE) {
        control = 0x1B;
    }
    out[0] = control;
    out[1] = 0;
}

bool Usable(int slot)
{
    const WindowRecord& window = g_layer.windows[slot];
    return window.used && window.visible && !window.minimized;
}

bool InClientArea(int slot, POINT screen)
{
    POINT origin = ClientOrigin(slot);
    const WindowRecord& window = g_layer.windows[slot];
    return screen.x >= origin.x && screen.y >= origin.y && screen.x < origin.x + window.clientWidth &&
           screen.y < origin.y + window.clientHeight;
}

// The capture window, or else the window whose client area is under the
// pointer: the one the window system reported it over first, then any other.
HWND MouseTarget(int slot, POINT screen)
{
    if (HWND capture = GetCapture())
        return capture;
    if (Usable(slot) && InClientArea(slot, screen))
        return WindowHandle(slot);
    for (int other = 0; other < kMaxWindows; ++other) {
        if (other != slot && Usable(other) && g_layer.windows[other].native && InClientArea(other, screen))
            return WindowHandle(other);
    }
    return nullptr;
}

// The MK_ flags of the buttons and of Shift and Ctrl, as they are now.
WORD MouseKeys()
{
    const BYTE* keys = g_layer.input.asyncKeys;
    WORD flags = 0;
    for (const ButtonInfo& button : kButtons)
        flags |= IsDown(keys, button.virtualKey) ? button.flag : 0;
    flags |= IsDown(keys, VK_SHIFT) ? MK_SHIFT : 0;
    flags |= IsDown(keys, VK_CONTROL) ? MK_CONTROL : 0;
    return flags;
}

LPARAM PointParam(POINT point)
{
    return MAKELPARAM(WORD(SHORT(point.x)), WORD(SHORT(point.y)));
}

// Notes where the pointer is; false for a slot that is no window.
bool TrackPointer(int slot, int clientX, int clientY)
{
    if (slot < 0 || slot >= kMaxWindows || !g_layer.windows[slot].used)
        return false;
    POINT origin = ClientOrigin(slot);
    g_layer.input.cursor = POINT{origin.x + clientX, origin.y + clientY};
    return true;
}

// The window keys and the wheel go to: the focus window, else the active one.
HWND KeyboardTarget(bool* noFocus)
{
    HWND target = GetFocus();
    *noFocus = target == nullptr;
    if (!target && WindowSlot(g_layer.active) >= 0)
        target = g_layer.active;
    return target;
}

} // namespace

namespace layer {

POINT ClientOrigin(int slot)
{
    const WindowRecord& window = g_layer.windows[slot];
    RECT insets = FrameInsets(window.style, window.exStyle, window.hasMenu);
    return POINT{window.outer.left + insets.left, window.outer.top + insets.top};
}

void NoteKey(UINT virtualKey, UINT scanCode, bool extended, bool down, bool repeat, const char* text)
{
    // A key without a code is never sent (Win32 has no virtual key 0 or 255).
    if (virtualKey == 0 || virtualKey > 0xFE)
        return;
    InputState& input = g_layer.input;
    UINT sided = SidedKey(virtualKey, scanCode, extended);
    const bool wasDown = IsDown(input.asyncKeys, sided ? sided : virtualKey);
    ApplyKey(input.asyncKeys, virtualKey, scanCode, extended, down);
    const bool alt = IsDown(input.asyncKeys, VK_MENU);
    const bool ctrl = IsDown(input.asyncKeys, VK_CONTROL);
    bool system = (alt && !ctrl) || virtualKey == VK_F10;
    if (virtualKey == VK_MENU) {
        // Alt let go with no key pressed since it went down is a system key
        // up (it would open the menu); after Alt+key it is a plain key up.
        if (!down)
            system = input.altAlone && !ctrl;
        input.altAlone = down && (wasDown ? input.altAlone : true);
    } else if (down) {
        input.altAlone = false;
    }
    bool noFocus = false;
    HWND target = KeyboardTarget(&noFocus);
    if (!target)
        return;
    // With no focus window the active window hears every key as a system key.
    system = system || noFocus;
    const bool context = system && alt;
    const bool previous = down ? (wasDown || repeat) : true;
    DWORD bits = 1 | (DWORD(scanCode & 0xFF) << 16) | (extended ? 1u << 24 : 0) | (context ? 1u << 29 : 0) |
                 (previous ? 1u << 30 : 0) | (down ? 0 : 1u << 31);
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    char characters[kMaxKeyText] = "";
    if (down)
        KeyCharacters(virtualKey, ctrl, alt, text, characters);
    PostFromSystem(target, message, virtualKey, LPARAM(bits), true, characters);
}

void NoteLockKeys(bool capsLock, bool numLock, bool scrollLock)
{
    const UINT keys[] = {VK_CAPITAL, VK_NUMLOCK, VK_SCROLL};
    const bool on[] = {capsLock, numLock, scrollLock};
    for (int i = 0; i < 3; ++i) {
        for (BYTE* table : {g_layer.input.keys, g_layer.input.asyncKeys})
            table[keys[i]] = BYTE((table[keys[i]] & kDown) | (on[i] ? kToggled : 0));
    }
}

void NoteMouseMove(int slot, int clientX, int clientY)
{
    if (!TrackPointer(slot, clientX, clientY))
        return;
    POINT screen = g_layer.input.cursor;
    HWND target = MouseTarget(slot, screen);
    if (!target)
        return;
    POINT origin = ClientOrigin(WindowSlot(target));
    POINT client = {screen.x - origin.x, screen.y - origin.y};
    // A report of the pointer where it already was is no movement: Win32
    // sends a window no move then.
    InputState& input = g_layer.input;
    if (input.moveWindow == target && input.movePoint.x == client.x && input.movePoint.y == client.y)
        return;
    input.moveWindow = target;
    input.movePoint = client;
    PostFromSystem(target, WM_MOUSEMOVE, MouseKeys(), PointParam(client), true);
}

void NoteMouseButton(int slot, int clientX, int clientY, int button, bool down)
{
    if (button < 0 || button >= kButtonCount || !TrackPointer(slot, clientX, clientY))
        return;
    InputState& input = g_layer.input;
    const ButtonInfo& info = kButtons[button];
    SetKey(input.asyncKeys, info.virtualKey, down);
    POINT screen = input.cursor;
    HWND target = MouseTarget(slot, screen);
    if (!target)
        return;
    int targetSlot = WindowSlot(target);
    UINT message = down ? info.down : info.up;
    if (down && !GetCapture() && g_layer.active != target) {
        // A click on a window of the program that is not the active one
        // activates it first (default handling of WM_MOUSEACTIVATE).
        if (g_layer.windows[targetSlot].native)
            NativeRaiseWindow(targetSlot);
        ActivateWindow(target, WA_CLICKACTIVE);
        if ((targetSlot = WindowSlot(target)) < 0)
            return;
    }
    if (down) {
        const DWORD now = MessageTime();
        const bool inBox = screen.x >= input.clickPoint.x - kDoubleClickBox / 2 &&
                           screen.x < input.clickPoint.x + kDoubleClickBox / 2 &&
                           screen.y >= input.clickPoint.y - kDoubleClickBox / 2 &&
                           screen.y < input.clickPoint.y + kDoubleClickBox / 2;
        const bool doubleClick = (g_layer.classes[g_layer.windows[targetSlot].classSlot].style & CS_DBLCLKS) &&
                                 input.clickArmed && input.clickWindow == target && input.clickButton == button &&
                                 now - input.clickTime <= kDoubleClickTime && inBox;
        if (doubleClick) {
            // A third click begins anew.
            message = info.doubleClick;
            input.clickArmed = false;
        } else {
            input.clickArmed = true;
            input.clickWindow = target;
            input.clickButton = button;
            input.clickTime = now;
            input.clickPoint = screen;
        }
    }
    POINT origin = ClientOrigin(targetSlot);
    PostFromSystem(target, message, MAKEWPARAM(MouseKeys(), info.xButton),
                   PointParam(POINT{screen.x - origin.x, screen.y - origin.y}), true);
}

void NoteWheel(int slot, int clientX, int clientY, int delta, bool horizontal)
{
    if (slot >= 0)
        TrackPointer(slot, clientX, clientY);
    if (delta == 0)
        return;
    bool noFocus = false;
    HWND target = KeyboardTarget(&noFocus);
    if (!target)
        return;
    if (delta > 32767)
        delta = 32767;
    if (delta < -32768)
        delta = -32768;
    PostFromSystem(target, horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(MouseKeys(), WORD(SHORT(delta))),
                   PointParam(g_layer.input.cursor), true);
}

void NoteMouseLeft(int slot)
{
    // Win32 tells a window only when it asked (TrackMouseEvent, not modelled);
    // where the pointer is now, the next move says.
    (void)slot;
}

void NoteFocus(int slot, bool gained)
{
    if (slot < 0 || slot >= kMaxWindows || !g_layer.windows[slot].used)
        return;
    HWND hWnd = WindowHandle(slot);
    if (gained && Usable(slot))
        ActivateWindow(hWnd);
    else if (!gained && g_layer.active == hWnd)
        DeactivateWindow(hWnd);
}

void TakeInputMessage(const QueuedMessage& queued)
{
    InputState& input = g_layer.input;
    const MSG& msg = queued.msg;
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        input.lastKey = msg;
        std::memcpy(input.lastKeyText, queued.text, sizeof input.lastKeyText);
        [[fallthrough]];
    case WM_KEYUP:
    case WM_SYSKEYUP:
        ApplyKey(input.keys, UINT(msg.wParam & 0xFF), UINT((msg.lParam >> 16) & 0xFF), (msg.lParam >> 24) & 1,
                 !((msg.lParam >> 31) & 1));
        break;
    default:
        for (const ButtonInfo& button : kButtons) {
            if (msg.message == button.down || msg.message == button.doubleClick || msg.message == button.up) {
                // The X buttons share their messages: the high word says which.
                if (button.xButton && HIWORD(msg.wParam) != button.xButton)
                    continue;
                SetKey(input.keys, button.virtualKey, msg.message != button.up);
                break;
            }
        }
        break;
    }
}

bool PostCharacters(const MSG& msg)
{
    InputState& input = g_layer.input;
    const MSG& last = input.lastKey;
    if (msg.hwnd != last.hwnd || msg.message != last.message || msg.wParam != last.wParam ||
        msg.lParam != last.lParam || msg.time != last.time || !input.lastKeyText[0])
        return false;
    UINT message = msg.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    for (const char* c = input.lastKeyText; *c; ++c)
        PostFromSystem(msg.hwnd, message, WPARAM(BYTE(*c)), msg.lParam, false);
    // Once: translating the same message again adds nothing.
    input.lastKeyText[0] = 0;
    return true;
}

void ForgetWindowInput(HWND hWnd)
{
    InputState& input = g_layer.input;
    if (input.capture == hWnd) {
        input.capture = nullptr;
        int slot = WindowSlot(hWnd);
        if (slot >= 0 && g_layer.windows[slot].native)
            NativeCapture(slot, false);
    }
    if (input.clickWindow == hWnd)
        input.clickArmed = false;
    if (input.moveWindow == hWnd)
        input.moveWindow = nullptr;
}

void TextToCodePage(const char* utf8, char* out, int size)
{
    if (size <= 0)
        return;
    int length = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8 ? utf8 : "");
    while (*p && length + 1 < size) {
        uint32_t code = 0;
        int extra = 0;
        if (*p < 0x80) {
            code = *p;
        } else if ((*p & 0xE0) == 0xC0) {
            code = *p & 0x1F, extra = 1;
        } else if ((*p & 0xF0) == 0xE0) {
            code = *p & 0x0F, extra = 2;
        } else if ((*p & 0xF8) == 0xF0) {
            code = *p & 0x07, extra = 3;
        } else {
            code = 0xFFFD;
        }
        ++p;
        for (int i = 0; i < extra; ++i, ++p) {
            if ((*p & 0xC0) != 0x80) {
                code = 0xFFFD;
                break;
            }
            code = (code << 6) | (*p & 0x3F);
        }
        char byte = '?';
        if (code < 0x80 || (code >= 0xA0 && code <= 0xFF)) {
            byte = char(code);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kCodePageHigh[i] && kCodePageHigh[i] == code)
                    byte = char(0x80 + i);
            }
        }
        out[length++] = byte;
    }
    out[length] = 0;
}

void CodePageToText(const char* ansi, char* out, int size)
{
    if (size <= 0)
        return;
    int length = 0;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(ansi ? ansi : ""); *p; ++p) {
        uint32_t code = *p;
        if (code >= 0x80 && code < 0xA0)
            code = kCodePageHigh[code - 0x80] ? kCodePageHigh[code - 0x80] : uint32_t('?');
        char bytes[3];
        int count = 0;
        if (code < 0x80) {
            bytes[count++] = char(code);
        } else if (code < 0x800) {
            bytes[count++] = char(0xC0 | (code >> 6));
            bytes[count++] = char(0x80 | (code & 0x3F));
        } else {
            bytes[count++] = char(0xE0 | (code >> 12));
            bytes[count++] = char(0x80 | ((code >> 6) & 0x3F));
            bytes[count++] = char(0x80 | (code & 0x3F));
        }
        if (length + count + 1 > size)
            break;
        std::memcpy(out + length, bytes, size_t(count));
        length += count;
    }
    out[length] = 0;
}

} // namespace layer

SHORT WINAPI GetKeyState(int nVirtKey)
{
    if (nVirtKey < 0 || nVirtKey > 0xFF)
        return 0;
    BYTE state = g_layer.input.keys[nVirtKey];
    // Windows widens the down bit of its byte: a key down reads as 0xFF80.
    return SHORT(((state & kDown) ? 0xFF80 : 0) | (state & kToggled));
}

SHORT WINAPI GetAsyncKeyState(int vKey)
{
    if (vKey < 0 || vKey > 0xFF)
        return 0;
    return IsDown(g_layer.input.asyncKeys, UINT(vKey)) ? SHORT(0x8000) : SHORT(0);
}

HWND WINAPI SetCapture(HWND hWnd)
{
    InsidePlatform inside;
    InputState& input = g_layer.input;
    HWND previous = GetCapture();
    int slot = WindowSlot(hWnd);
    // Not a window (destroyed, or never one): nothing changes.
    if (slot < 0)
        return nullptr;
    if (previous == hWnd)
        return previous;
    input.capture = hWnd;
    if (previous && g_layer.windows[WindowSlot(previous)].native)
        NativeCapture(WindowSlot(previous), false);
    if (g_layer.windows[slot].native)
        NativeCapture(slot, true);
    if (previous)
        CallProcedure(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hWnd));
    return previous;
}

BOOL WINAPI ReleaseCapture(void)
{
    InsidePlatform inside;
    HWND previous = GetCapture();
    g_layer.input.capture = nullptr;
    if (!previous)
        return TRUE;
    int slot = WindowSlot(previous);
    if (g_layer.windows[slot].native)
        NativeCapture(slot, false);
    CallProcedure(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void)
{
    return WindowSlot(g_layer.input.capture) >= 0 ? g_layer.input.capture : nullptr;
}

// A point moved by a window's client origin (sign 1) or back (sign -1).
static BOOL ShiftByClientOrigin(HWND hWnd, LPPOINT point, LONG sign)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || !point)
        return FALSE;
    POINT origin = ClientOrigin(slot);
    point->x += sign * origin.x;
    point->y += sign * origin.y;
    return TRUE;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint)
{
    if (!lpPoint)
        return FALSE;
    if (!g_layer.videoReady || !NativeCursorPos(lpPoint))
        *lpPoint = g_layer.input.cursor;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint)
{
    return ShiftByClientOrigin(hWnd, lpPoint, 1);
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint)
{
    return ShiftByClientOrigin(hWnd, lpPoint, -1);
}

UINT WINAPI GetDoubleClickTime(void)
{
    return kDoubleClickTime;
}
