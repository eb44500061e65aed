// Display modes, message boxes, the cursor and the system's stock icons over SDL2.
// Faithful: a full-screen mode is granted only for an exact size among the
// display's modes (SDL would quietly pick a larger one); boxes block and answer
// IDYES/IDNO/IDOK; the cursor counter. Simplified: a granted mode takes effect
// on the WS_POPUP windows created while it is in force, not on the desktop;
// colour depth is not matched (X reports 24 where Windows reports 32); only
// CDS_FULLSCREEN and CDS_TEST changes are possible; stock icons and the arrow
// cursor are tokens without images.
#include "layer.h"

#include <cstdio>

using namespace layer;

namespace {

constexpr DWORD kCdsTest = 0x00000002;
constexpr int kFirstStockIcon = 32512; // IDI_APPLICATION
constexpr int kLastStockIcon = 32518;  // IDI_SHIELD
constexpr int kArrowCursor = 32512;    // IDC_ARROW

// Resource ids are small integers disguised as pointers.
int ResourceId(LPCSTR name)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(name);
    return value >> 16 ? -1 : int(value);
}

void RestoreDisplayMode()
{
    g_layer.fullscreenPending = false;
    for (WindowRecord& window : g_layer.windows) {
        if (window.used && window.sdlWindow && (SDL_GetWindowFlags(window.sdlWindow) & SDL_WINDOW_FULLSCREEN)) {
            SDL_SetWindowFullscreen(window.sdlWindow, 0);
            MarkPumpDue();
        }
    }
}

bool FindExactMode(const DEVMODEA& request, SDL_DisplayMode* found)
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    int width = (request.dmFields & DM_PELSWIDTH) ? int(request.dmPelsWidth) : desktop.w;
    int height = (request.dmFields & DM_PELSHEIGHT) ? int(request.dmPelsHeight) : desktop.h;
    int modes = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < modes; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w != width || mode.h != height)
            continue;
        if ((request.dmFields & DM_DISPLAYFREQUENCY) && mode.refresh_rate != 0 &&
            mode.refresh_rate != int(request.dmDisplayFrequency))
            continue;
        *found = mode;
        return true;
    }
    return false;
}

} // namespace

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags)
{
    if (ShouldFail(kChangeDisplaySettingsA))
        return DISP_CHANGE_FAILED;
    if (!lpDevMode) {
        RestoreDisplayMode();
        return DISP_CHANGE_SUCCESSFUL;
    }
    // Older callers hand in the 148 bytes before the panning fields.
    if (lpDevMode->dmSize != 148 && lpDevMode->dmSize != sizeof(DEVMODEA))
        return DISP_CHANGE_BADMODE;
    if ((dwFlags != CDS_FULLSCREEN && dwFlags != kCdsTest) || !EnsureVideo())
        return DISP_CHANGE_FAILED;
    SDL_DisplayMode mode;
    if (!FindExactMode(*lpDevMode, &mode))
        return DISP_CHANGE_BADMODE;
    if (dwFlags == CDS_FULLSCREEN) {
        g_layer.fullscreenPending = true;
        g_layer.pendingMode = mode;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

int WINAPI MessageBoxA(HWND hWnd, LPCSTR lpText, LPCSTR lpCaption, UINT uType)
{
    if (ShouldFail(kMessageBoxA))
        return 0;
    const char* text = lpText ? lpText : "";
    const char* caption = lpCaption ? lpCaption : "Error";
    int answer = 0;
    if (SeamAnswersMessageBox(text, caption, uType, &answer))
        return answer;

    bool yesNo = (uType & MB_TYPEMASK) == MB_YESNO;
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (uType & MB_ICONMASK) {
    case MB_ICONSTOP:
        flags |= SDL_MESSAGEBOX_ERROR;
        break;
    case MB_ICONEXCLAMATION:
        flags |= SDL_MESSAGEBOX_WARNING;
        break;
    default:
        flags |= SDL_MESSAGEBOX_INFORMATION;
        break;
    }
    int slot = WindowSlot(hWnd);
    SDL_MessageBoxData box = {flags,         slot >= 0 ? g_layer.windows[slot].sdlWindow : nullptr,
                              caption,       text,
                              yesNo ? 2 : 1, yesNo ? yesNoButtons : okButton,
                              nullptr};
    int button = -1;
    if (SDL_ShowMessageBox(&box, &button) != 0) {
        // Still tell the user what the box would have said.
        std::fprintf(stderr, "umbracast: %s: %s (no message box: %s)\n", caption, text, SDL_GetError());
        return 0;
    }
    // A box closed by the window manager counts as the negative answer.
    if (button < 0)
        return yesNo ? IDNO : IDOK;
    return button;
}

int WINAPI ShowCursor(BOOL bShow)
{
    g_layer.cursorCount += bShow ? 1 : -1;
    if (g_layer.videoReady)
        SDL_ShowCursor(g_layer.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return g_layer.cursorCount;
}

HICON WINAPI LoadIconA(HINSTANCE hInstance, LPCSTR lpIconName)
{
    if (ShouldFail(kLoadIconA))
        return nullptr;
    // There are no resources besides the system's stock icons.
    int id = ResourceId(lpIconName);
    if (hInstance || id < kFirstStockIcon || id > kLastStockIcon)
        return nullptr;
    return static_cast<HICON>(PackHandle(kTagIcon, id - kFirstStockIcon, 1));
}

HCURSOR WINAPI LoadCursorA(HINSTANCE hInstance, LPCSTR lpCursorName)
{
    if (ShouldFail(kLoadCursorA))
        return nullptr;
    if (hInstance || ResourceId(lpCursorName) != kArrowCursor)
        return nullptr;
    return static_cast<HCURSOR>(PackHandle(kTagCursor, 0, 1));
}
