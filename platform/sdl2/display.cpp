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
    // Each box's buttons, Return choosing the first and Escape the last, the
    // answer of a box left unanswered.
    static const SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    static const SDL_MessageBoxButtonData okCancel[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDOK, "OK"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDCANCEL, "Cancel"},
    };
    static const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    const SDL_MessageBoxButtonData* buttons = ok;
    int count = 1;
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        buttons = yesNo;
        count = 2;
        break;
    case MB_OKCANCEL:
        buttons = okCancel;
        count = 2;
        break;
    default:
        break;
    }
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
    SDL_MessageBoxData box = {
        flags, windowSlot >= 0 ? g_sdlWindows[windowSlot] : nullptr, caption, text, count, buttons, nullptr};
    int button = -1;
    if (SDL_ShowMessageBox(&box, &button) != 0) {
        // Still tell the user what the box would have said.
        std::fprintf(stderr, "%s: %s: %s (no message box: %s)\n", NativeProgramName(), caption, text, SDL_GetError());
        return 0;
    }
    // A box closed by the window manager counts as its negative answer.
    if (button < 0)
        return buttons[count - 1].buttonid;
    return button;
}

void NativeShowCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

} // namespace layer
