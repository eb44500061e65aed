// Display modes, message boxes, the cursor and the system's stock icons, for
// every back end.
// Faithful: the mode list is every size the display offers at 32, 16 and 8 bits
// per pixel (what Win32 lists on a 24-bit-deep X screen), a change is granted
// only for an exact entry of it (SDL would quietly pick a larger size), fields
// left out of dmFields (or named as 0) keep their current values, any record
// size that holds the display fields is taken, and a granted mode stays in
// force until ChangeDisplaySettingsA(NULL, 0) ends it (destroying windows does
// not); boxes block and answer IDYES/IDNO/IDOK; the cursor counter.
// Simplified: a mode in force takes effect on the WS_POPUP windows shown while
// it lasts, not on the desktop, and its depth only in what EnumDisplaySettingsA
// reports; only CDS_FULLSCREEN changes and CDS_TEST (alone or with it) are
// possible; stock icons and the arrow cursor are tokens without images.
#include "layer.h"

#include <cstddef>

using namespace layer;

namespace {

constexpr int kFirstStockIcon = 32512; // IDI_APPLICATION
constexpr int kLastStockIcon = 32518;  // IDI_SHIELD
constexpr int kArrowCursor = 32512;    // IDC_ARROW
// X reports a depth of 24; Win32 reports and lists these instead.
constexpr DWORD kDesktopBits = 32;
constexpr DWORD kListedBits[] = {32, 16, 8};
constexpr int kBitsPerSize = sizeof kListedBits / sizeof kListedBits[0];

// Resource ids are small integers disguised as pointers.
int ResourceId(LPCSTR name)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(name);
    return value >> 16 ? -1 : int(value);
}

void RestoreDisplayMode()
{
    g_layer.modeInForce = false;
    NativeLeaveFullscreen();
}

void FillMode(DEVMODEA* mode, int width, int height, DWORD bits, int refresh)
{
    mode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
    mode->dmBitsPerPel = bits;
    mode->dmPelsWidth = DWORD(width);
    mode->dmPelsHeight = DWORD(height);
    mode->dmDisplayFlags = 0;
    mode->dmDisplayFrequency = DWORD(refresh > 0 ? refresh : 60);
}

// The listed mode that matches every field the request names; the fields it
// leaves out (or names as 0) are taken from the current mode, as Win32 does.
bool FindListedMode(const DEVMODEA& request, NativeMode* found, DWORD* foundBits)
{
    NativeMode current;
    DWORD currentBits = 0;
    if (!CurrentMode(&current, &currentBits))
        return false;
    // A field named with the value 0 asks for nothing either, as on Win32.
    int width = (request.dmFields & DM_PELSWIDTH) && request.dmPelsWidth ? int(request.dmPelsWidth) : current.width;
    int height =
        (request.dmFields & DM_PELSHEIGHT) && request.dmPelsHeight ? int(request.dmPelsHeight) : current.height;
    DWORD bits = (request.dmFields & DM_BITSPERPEL) && request.dmBitsPerPel ? request.dmBitsPerPel : currentBits;
    bool listedBits = false;
    for (DWORD listed : kListedBits)
        listedBits = listedBits || listed == bits;
    if (!listedBits)
        return false;
    // 0 and 1 stand for the hardware's default rate.
    bool anyRate = !(request.dmFields & DM_DISPLAYFREQUENCY) || request.dmDisplayFrequency <= 1;
    int modes = NativeModeCount();
    for (int i = 0; i < modes; ++i) {
        NativeMode mode;
        if (!NativeModeAt(i, &mode) || mode.width != width || mode.height != height)
            continue;
        if (!anyRate && mode.refresh != 0 && mode.refresh != int(request.dmDisplayFrequency))
            continue;
        *found = mode;
        *foundBits = bits;
        return true;
    }
    return false;
}

} // namespace

namespace layer {

// The mode the display runs in now, as Win32 reports it.
bool CurrentMode(NativeMode* mode, DWORD* bits)
{
    if (g_layer.modeInForce) {
        *mode = g_layer.mode;
        *bits = g_layer.modeBits;
        return true;
    }
    *bits = kDesktopBits;
    return NativeDesktopMode(mode);
}

} // namespace layer

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags)
{
    Request request("ChangeDisplaySettingsA", {Arg(RequestArg::kMode, lpDevMode), Arg(RequestArg::kHex, dwFlags)});
    if (ShouldFail(kChangeDisplaySettingsA))
        return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_FAILED);
    if (!lpDevMode) {
        RestoreDisplayMode();
        return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_SUCCESSFUL);
    }
    // Callers of every age hand in their own record size: all that counts is
    // that it holds the display fields, which end with dmDisplayFrequency.
    if (lpDevMode->dmSize < offsetof(DEVMODEA, dmDisplayFrequency) + sizeof lpDevMode->dmDisplayFrequency)
        return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_BADMODE);
    // CDS_TEST only tests, whatever else is asked for with it.
    const bool test = (dwFlags & CDS_TEST) != 0;
    if ((dwFlags & ~DWORD(CDS_TEST | CDS_FULLSCREEN)) != 0 || dwFlags == 0 || !EnsureVideo())
        return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_FAILED);
    NativeMode mode;
    DWORD bits = 0;
    if (!FindListedMode(*lpDevMode, &mode, &bits))
        return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_BADMODE);
    if (!test) {
        g_layer.modeInForce = true;
        g_layer.mode = mode;
        g_layer.modeBits = bits;
    }
    return request.Return<LONG>(RequestArg::kInt, DISP_CHANGE_SUCCESSFUL);
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode)
{
    // Only the one display, by its default name.
    if (lpszDeviceName || !lpDevMode || !EnsureVideo())
        return FALSE;
    NativeMode mode;
    DWORD bits = kDesktopBits;
    if (iModeNum == ENUM_CURRENT_SETTINGS) {
        if (!CurrentMode(&mode, &bits))
            return FALSE;
    } else if (iModeNum == ENUM_REGISTRY_SETTINGS) {
        if (!NativeDesktopMode(&mode))
            return FALSE;
    } else {
        int sizes = NativeModeCount();
        if (iModeNum >= DWORD(sizes) * kBitsPerSize || !NativeModeAt(int(iModeNum / kBitsPerSize), &mode))
            return FALSE;
        bits = kListedBits[iModeNum % kBitsPerSize];
    }
    FillMode(lpDevMode, mode.width, mode.height, bits, mode.refresh);
    return TRUE;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    Request request("MessageBoxA", {Arg(RequestArg::kWindow, hWnd), Arg(RequestArg::kText, lpText),
                                    Arg(RequestArg::kText, lpCaption), Arg(RequestArg::kBoxType, uType)});
    if (ShouldFail(kMessageBoxA))
        return request.Return<int>(RequestArg::kInt, 0);
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    int answer = 0;
    if (SeamAnswersMessageBox(text, caption, uType, &answer))
        return request.Return<int>(RequestArg::kInt, answer);

    return request.Return<int>(RequestArg::kInt, NativeMessageBox(WindowSlot(hWnd), text, caption, uType));
}

int WINAPI ShowCursor(BOOL bShow)
{
    Request request("ShowCursor", {Arg(RequestArg::kBool, bShow)});
    g_layer.cursorCount += bShow ? 1 : -1;
    if (g_layer.videoReady)
        NativeShowCursor(g_layer.cursorCount >= 0);
    return request.Return<int>(RequestArg::kInt, g_layer.cursorCount);
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    Request request("LoadIconA", {Arg(RequestArg::kModule, hInstance), Arg(RequestArg::kResource, lpIconName)});
    if (ShouldFail(kLoadIconA))
        return request.Return<HICON>(RequestArg::kIcon, nullptr);
    // There are no resources besides the system's stock icons.
    int id = ResourceId(lpIconName);
    if (hInstance || id < kFirstStockIcon || id > kLastStockIcon)
        return request.Return<HICON>(RequestArg::kIcon, nullptr);
    return request.Return<HICON>(RequestArg::kIcon, static_cast<HICON>(PackHandle(kTagIcon, id - kFirstStockIcon, 1)));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    Request request("LoadCursorA", {Arg(RequestArg::kModule, hInstance), Arg(RequestArg::kResource, lpCursorName)});
    if (ShouldFail(kLoadCursorA))
        return request.Return<HCURSOR>(RequestArg::kCursor, nullptr);
    if (hInstance || ResourceId(lpCursorName) != kArrowCursor)
        return request.Return<HCURSOR>(RequestArg::kCursor, nullptr);
    return request.Return<HCURSOR>(RequestArg::kCursor, static_cast<HCURSOR>(PackHandle(kTagCursor, 0, 1)));
}
