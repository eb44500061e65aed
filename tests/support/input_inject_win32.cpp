// Real input on the real Win32 API: SendInput, the call a driver's input takes
// into the system's input stream, so the messages come out of the window
// manager's own routing (focus, capture, the window under the pointer). Keys
// are sent by virtual key with their scan code, which the messages' lParam
// carries; FlushInjected waits until the system's key and cursor state show
// the last of them.
#include "input_inject.h"

#include "win32_window.h"

#include <windows.h>

namespace {

// What the input sent last changes where a caller can see it (GetCursorPos,
// GetAsyncKeyState): FlushInjected waits for that. Input is handled in the
// order it was sent, so the last one seen means all of it was.
struct LastInput {
    enum { kNone, kKey, kMove } kind;
    UINT virtualKey;
    bool down;
    POINT at;
};
LastInput g_last = {LastInput::kNone, 0, false, {0, 0}};

// Keys whose scan code carries the E0 prefix: the extended-key flag of lParam.
bool IsExtendedKey(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_RCONTROL:
    case VK_RMENU:
    case VK_INSERT:
    case VK_DELETE:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_DIVIDE:
    case VK_NUMLOCK:
    case VK_LWIN:
    case VK_RWIN:
    case VK_APPS:
        return true;
    default:
        return false;
    }
}

// A key's scan code (set 1, without the E0 prefix). The system's own table
// first; Wine's lacks the keypad's digits and decimal point, which keep the
// codes of the navigation keys they share a key with.
UINT ScanCode(UINT virtualKey)
{
    UINT scanCode = MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    if (scanCode)
        return scanCode;
    static const BYTE kKeypad[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return kKeypad[virtualKey - VK_NUMPAD0];
    return virtualKey == VK_DECIMAL ? 0x53 : 0;
}

bool Send(INPUT* input)
{
    return SendInput(1, input, sizeof *input) == 1;
}

// The normalised coordinate (0 to 65535 across the virtual screen) of the
// middle of a pixel: the system maps it back onto that pixel whether it
// truncates or rounds.
LONG Normalised(int pixel, int origin, int extent)
{
    if (extent < 1)
        extent = 1;
    long long centre = (2LL * (pixel - origin) + 1) * 65536 / (2LL * extent);
    if (centre < 0)
        centre = 0;
    if (centre > 65535)
        centre = 65535;
    return LONG(centre);
}

// The virtual key GetAsyncKeyState shows a button's state under.
UINT ButtonKey(int button)
{
    static const UINT keys[] = {VK_LBUTTON, VK_RBUTTON, VK_MBUTTON, VK_XBUTTON1, VK_XBUTTON2};
    return keys[button];
}

} // namespace

// The tests' own windows are the desktop's foreground when they are shown.
bool PrepareInputDesktop()
{
    return true;
}

bool InjectKey(UINT virtualKey, bool down)
{
    UINT scanCode = ScanCode(virtualKey);
    if (virtualKey == 0 || virtualKey > 0xFE || scanCode == 0)
        return false;
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = WORD(virtualKey);
    input.ki.wScan = WORD(scanCode);
    input.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (IsExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    if (!Send(&input))
        return false;
    g_last = {LastInput::kKey, virtualKey, down, {0, 0}};
    return true;
}

bool InjectMouseMove(int screenX, int screenY)
{
    int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    if (screenX < left || screenY < top || screenX >= left + width || screenY >= top + height)
        return false;
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = Normalised(screenX, left, width);
    input.mi.dy = Normalised(screenY, top, height);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK;
    if (!Send(&input))
        return false;
    g_last = {LastInput::kMove, 0, false, {screenX, screenY}};
    return true;
}

bool InjectButton(int button, bool down)
{
    static const DWORD downFlags[] = {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_MIDDLEDOWN,
                                      MOUSEEVENTF_XDOWN, MOUSEEVENTF_XDOWN};
    static const DWORD upFlags[] = {MOUSEEVENTF_LEFTUP, MOUSEEVENTF_RIGHTUP, MOUSEEVENTF_MIDDLEUP, MOUSEEVENTF_XUP,
                                    MOUSEEVENTF_XUP};
    if (button < 0 || button > 4)
        return false;
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? downFlags[button] : upFlags[button];
    if (button >= 3)
        input.mi.mouseData = button == 3 ? XBUTTON1 : XBUTTON2;
    if (!Send(&input))
        return false;
    g_last = {LastInput::kKey, ButtonKey(button), down, {0, 0}};
    return true;
}

bool InjectWheel(int notches, bool horizontal)
{
    if (notches == 0)
        return false;
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = horizontal ? MOUSEEVENTF_HWHEEL : MOUSEEVENTF_WHEEL;
    input.mi.mouseData = DWORD(notches * WHEEL_DELTA);
    return Send(&input);
}

void FlushInjected()
{
    // Up to 2 s: a system that never shows the input leaves the test to fail
    // on the messages it did not get, which says more than a hang.
    for (int attempt = 0; attempt < 200; ++attempt) {
        bool shown = true;
        if (g_last.kind == LastInput::kKey)
            shown = ((GetAsyncKeyState(int(g_last.virtualKey)) & 0x8000) != 0) == g_last.down;
        else if (g_last.kind == LastInput::kMove) {
            POINT at = {0, 0};
            shown = GetCursorPos(&at) && at.x == g_last.at.x && at.y == g_last.at.y;
        }
        if (shown)
            break;
        Sleep(10);
    }
    g_last.kind = LastInput::kNone;
}

// The window text is the caption Windows draws; it is kept in the ANSI code page as given.
bool WindowSystemShowsCaption(const char* caption)
{
    return FindWindowByCaption(caption, GetCurrentProcessId()) != NULL;
}
