// SDL2 back end: the display's modes, leaving full screen, message boxes and
// the cursor. Boxes block until answered, with Yes as the Return default.
#include "sdl2.h"

#include <cstdio>

namespace {

using namespace layer;

NativeMode ModeOf(const SDL_DisplayMode& mode)
{
    return NativeMode{mode.w, mode.h, mode.refresh_rate};
}

} // namespace

namespace layer {

void NativeLeaveFullscreen()
{
    for (int slot = 0; slot < kMaxWindows; ++slot) {
        SDL_Window* window = g_sdlWindows[slot];
        if (g_layer.windows[slot].used && window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
            SDL_SetWindowFullscreen(window, 0);
            MarkPumpDue();
        }
    }
}

bool NativeDesktopMode(NativeMode* mode)
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return false;
    *mode = ModeOf(desktop);
    return true;
}

int NativeModeCount()
{
    return SDL_GetNumDisplayModes(0);
}

bool NativeModeAt(int index, NativeMode* mode)
{
    SDL_DisplayMode listed;
    if (SDL_GetDisplayMode(0, index, &listed) != 0)
        return false;
    *mode = ModeOf(listed);
    return true;
}

int NativeMessageBox(int windowSlot, const char* text, const char* caption, UINT type)
{
    bool yesNo = (type & MB_TYPEMASK) == MB_YESNO;
    SDL_MessageBoxButtonData yesNoButtons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    SDL_MessageBoxButtonData okButton[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    Uint32 flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    switch (type & MB_ICONMASK) {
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
    SDL_MessageBoxData box = {flags,         windowSlot >= 0 ? g_sdlWindows[windowSlot] : nullptr,
                              caption,       text,
                              yesNo ? 2 : 1, yesNo ? yesNoButtons : okButton,
                              nullptr};
    int button = -1;
    if (SDL_ShowMessageBox(&box, &button) != 0) {
        // Still tell the user what the box would have said.
        std::fprintf(stderr, "%s: %s: %s (no message box: %s)\n", NativeProgramName(), caption, text, SDL_GetError());
        return 0;
    }
    // A box closed by the window manager counts as the negative answer.
    if (button < 0)
        return yesNo ? IDNO : IDOK;
    return button;
}

void NativeShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace layer
