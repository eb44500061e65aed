// SDL2 back end: SDL's keyboard, text, mouse and focus events handed to the
// core. A key's virtual key, scan code and extended flag come from its SDL
// scancode (its place on the keyboard, as Windows' scan codes are), letters
// from the layout's keycode as Windows' layouts name them; the keypad follows
// Num Lock as on Windows. The text SDL gives right after a key down is that
// key's characters. Keys with no entry below are not reported (listed in
// platform/README.md). Focus: X and Wayland give a window the focus when it
// is shown or raised; the core hears of it unless the layer asked for another
// window since (a late event would undo the program's own choice). Losing the
// focus to another program is not passed on: on a desktop without a window
// manager (Xvfb, where the tests run side by side) every program's new window
// takes the focus from the others.
#include "sdl2.h"

#include <cmath>
#include <cstring>

namespace {

using namespace layer;

struct KeyCode {
    UINT virtualKey;
    UINT scanCode;
    bool extended;
};

// By SDL scancode; virtualKey 0 where the key has no Win32 code.
KeyCode FixedKey(SDL_Scancode scancode)
{
    // The letters' scan codes in the order of their SDL scancodes (A..Z).
    static const UINT kLetterScans[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                          0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                          0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return {UINT('A' + (scancode - SDL_SCANCODE_A)), kLetterScans[scancode - SDL_SCANCODE_A], false};
    // SDL counts the digit row 1..9, 0.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_0) {
        int index = scancode - SDL_SCANCODE_1;
        return {UINT(index == 9 ? '0' : '1' + index), UINT(0x02 + index), false};
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        int index = scancode - SDL_SCANCODE_F1;
        return {UINT(VK_F1 + index), UINT(index < 10 ? 0x3B + index : 0x57 + index - 10), false};
    }
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24) {
        int index = scancode - SDL_SCANCODE_F13;
        return {UINT(VK_F13 + index), UINT(index < 11 ? 0x64 + index : 0x76), false};
    }
    switch (scancode) {
    case SDL_SCANCODE_RETURN:
        return {VK_RETURN, 0x1C, false};
    case SDL_SCANCODE_ESCAPE:
        return {VK_ESCAPE, 0x01, false};
    case SDL_SCANCODE_BACKSPACE:
        return {VK_BACK, 0x0E, false};
    case SDL_SCANCODE_TAB:
        return {VK_TAB, 0x0F, false};
    case SDL_SCANCODE_SPACE:
        return {VK_SPACE, 0x39, false};
    case SDL_SCANCODE_MINUS:
        return {VK_OEM_MINUS, 0x0C, false};
    case SDL_SCANCODE_EQUALS:
        return {VK_OEM_PLUS, 0x0D, false};
    case SDL_SCANCODE_LEFTBRACKET:
        return {VK_OEM_4, 0x1A, false};
    case SDL_SCANCODE_RIGHTBRACKET:
        return {VK_OEM_6, 0x1B, false};
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return {VK_OEM_5, 0x2B, false};
    case SDL_SCANCODE_SEMICOLON:
        return {VK_OEM_1, 0x27, false};
    case SDL_SCANCODE_APOSTROPHE:
        return {VK_OEM_7, 0x28, false};
    case SDL_SCANCODE_GRAVE:
        return {VK_OEM_3, 0x29, false};
    case SDL_SCANCODE_COMMA:
        return {VK_OEM_COMMA, 0x33, false};
    case SDL_SCANCODE_PERIOD:
        return {VK_OEM_PERIOD, 0x34, false};
    case SDL_SCANCODE_SLASH:
        return {VK_OEM_2, 0x35, false};
    case SDL_SCANCODE_NONUSBACKSLASH:
        return {VK_OEM_102, 0x56, false};
    case SDL_SCANCODE_CAPSLOCK:
        return {VK_CAPITAL, 0x3A, false};
    case SDL_SCANCODE_PRINTSCREEN:
        return {VK_SNAPSHOT, 0x37, true};
    case SDL_SCANCODE_SCROLLLOCK:
        return {VK_SCROLL, 0x46, false};
    case SDL_SCANCODE_PAUSE:
        return {VK_PAUSE, 0x45, false};
    case SDL_SCANCODE_INSERT:
        return {VK_INSERT, 0x52, true};
    case SDL_SCANCODE_HOME:
        return {VK_HOME, 0x47, true};
    case SDL_SCANCODE_PAGEUP:
        return {VK_PRIOR, 0x49, true};
    case SDL_SCANCODE_DELETE:
        return {VK_DELETE, 0x53, true};
    case SDL_SCANCODE_END:
        return {VK_END, 0x4F, true};
    case SDL_SCANCODE_PAGEDOWN:
        return {VK_NEXT, 0x51, true};
    case SDL_SCANCODE_RIGHT:
        return {VK_RIGHT, 0x4D, true};
    case SDL_SCANCODE_LEFT:
        return {VK_LEFT, 0x4B, true};
    case SDL_SCANCODE_DOWN:
        return {VK_DOWN, 0x50, true};
    case SDL_SCANCODE_UP:
        return {VK_UP, 0x48, true};
    case SDL_SCANCODE_NUMLOCKCLEAR:
        return {VK_NUMLOCK, 0x45, true};
    case SDL_SCANCODE_KP_DIVIDE:
        return {VK_DIVIDE, 0x35, true};
    case SDL_SCANCODE_KP_MULTIPLY:
        return {VK_MULTIPLY, 0x37, false};
    case SDL_SCANCODE_KP_MINUS:
        return {VK_SUBTRACT, 0x4A, false};
    case SDL_SCANCODE_KP_PLUS:
        return {VK_ADD, 0x4E, false};
    case SDL_SCANCODE_KP_ENTER:
        return {VK_RETURN, 0x1C, true};
    case SDL_SCANCODE_APPLICATION:
        return {VK_APPS, 0x5D, true};
    case SDL_SCANCODE_LCTRL:
        return {VK_CONTROL, 0x1D, false};
    case SDL_SCANCODE_LSHIFT:
        return {VK_SHIFT, 0x2A, false};
    case SDL_SCANCODE_LALT:
        return {VK_MENU, 0x38, false};
    case SDL_SCANCODE_LGUI:
        return {VK_LWIN, 0x5B, true};
    case SDL_SCANCODE_RCTRL:
        return {VK_CONTROL, 0x1D, true};
    case SDL_SCANCODE_RSHIFT:
        return {VK_SHIFT, 0x36, false};
    case SDL_SCANCODE_RALT:
        return {VK_MENU, 0x38, true};
    case SDL_SCANCODE_RGUI:
        return {VK_RWIN, 0x5C, true};
    case SDL_SCANCODE_MUTE:
    case SDL_SCANCODE_AUDIOMUTE:
        return {VK_VOLUME_MUTE, 0x20, true};
    case SDL_SCANCODE_VOLUMEUP:
        return {VK_VOLUME_UP, 0x30, true};
    case SDL_SCANCODE_VOLUMEDOWN:
        return {VK_VOLUME_DOWN, 0x2E, true};
    case SDL_SCANCODE_AUDIONEXT:
        return {VK_MEDIA_NEXT_TRACK, 0x19, true};
    case SDL_SCANCODE_AUDIOPREV:
        return {VK_MEDIA_PREV_TRACK, 0x10, true};
    case SDL_SCANCODE_AUDIOSTOP:
        return {VK_MEDIA_STOP, 0x24, true};
    case SDL_SCANCODE_AUDIOPLAY:
        return {VK_MEDIA_PLAY_PAUSE, 0x22, true};
    case SDL_SCANCODE_MEDIASELECT:
        return {VK_LAUNCH_MEDIA_SELECT, 0x6D, true};
    case SDL_SCANCODE_MAIL:
        return {VK_LAUNCH_MAIL, 0x6C, true};
    case SDL_SCANCODE_CALCULATOR:
        return {VK_LAUNCH_APP2, 0x21, true};
    case SDL_SCANCODE_COMPUTER:
        return {VK_LAUNCH_APP1, 0x6B, true};
    case SDL_SCANCODE_AC_SEARCH:
        return {VK_BROWSER_SEARCH, 0x65, true};
    case SDL_SCANCODE_AC_HOME:
        return {VK_BROWSER_HOME, 0x32, true};
    case SDL_SCANCODE_AC_BACK:
        return {VK_BROWSER_BACK, 0x6A, true};
    case SDL_SCANCODE_AC_FORWARD:
        return {VK_BROWSER_FORWARD, 0x69, true};
    case SDL_SCANCODE_AC_STOP:
        return {VK_BROWSER_STOP, 0x68, true};
    case SDL_SCANCODE_AC_REFRESH:
        return {VK_BROWSER_REFRESH, 0x67, true};
    case SDL_SCANCODE_AC_BOOKMARKS:
        return {VK_BROWSER_FAVORITES, 0x66, true};
    case SDL_SCANCODE_SLEEP:
        return {VK_SLEEP, 0x5F, true};
    default:
        return {0, 0, false};
    }
}

// The keypad's digit and point keys: digits with Num Lock on, the navigation
// keys it carries with Num Lock off (not extended: that tells them apart
// from the navigation block). virtualKey 0 for any other key.
KeyCode KeypadKey(SDL_Scancode scancode, bool numLock)
{
    struct Pad {
        SDL_Scancode scancode;
        UINT digit;
        UINT navigation;
        UINT scanCode;
    };
    static const Pad kPad[] = {
        {SDL_SCANCODE_KP_1, VK_NUMPAD1, VK_END, 0x4F},    {SDL_SCANCODE_KP_2, VK_NUMPAD2, VK_DOWN, 0x50},
        {SDL_SCANCODE_KP_3, VK_NUMPAD3, VK_NEXT, 0x51},   {SDL_SCANCODE_KP_4, VK_NUMPAD4, VK_LEFT, 0x4B},
        {SDL_SCANCODE_KP_5, VK_NUMPAD5, VK_CLEAR, 0x4C},  {SDL_SCANCODE_KP_6, VK_NUMPAD6, VK_RIGHT, 0x4D},
        {SDL_SCANCODE_KP_7, VK_NUMPAD7, VK_HOME, 0x47},   {SDL_SCANCODE_KP_8, VK_NUMPAD8, VK_UP, 0x48},
        {SDL_SCANCODE_KP_9, VK_NUMPAD9, VK_PRIOR, 0x49},  {SDL_SCANCODE_KP_0, VK_NUMPAD0, VK_INSERT, 0x52},
        {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, VK_DELETE, 0x53},
    };
    for (const Pad& pad : kPad) {
        if (pad.scancode == scancode)
            return {numLock ? pad.digit : pad.navigation, pad.scanCode, false};
    }
    return {0, 0, false};
}

// The slot whose focus the layer asked the window system for last, while the
// answer may still be on its way.
int g_focusAsked = -1;
Uint32 g_focusAskedAt;
constexpr Uint32 kFocusAnswerMs = 500;

// A further focus gain waits in SDL's queue: this one is already out of date.
bool LaterFocusGain()
{
    SDL_Event pending[64];
    int count = SDL_PeepEvents(pending, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
    for (int i = 0; i < count; ++i) {
        if (pending[i].window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
            return true;
    }
    return false;
}

void TranslateFocusGain(int slot)
{
    if (LaterFocusGain())
        return;
    if (g_focusAsked >= 0 && SDL_GetTicks() - g_focusAskedAt < kFocusAnswerMs) {
        if (slot != g_focusAsked)
            return;
        g_focusAsked = -1;
    }
    const SDL_Keymod mod = SDL_GetModState();
    NoteLockKeys((mod & KMOD_CAPS) != 0, (mod & KMOD_NUM) != 0, (mod & KMOD_SCROLL) != 0);
    NoteFocus(slot, true);
}

// SDL reports the point where the pointer crossed out of a window as a
// motion in it, clamped into it, then the leave; as a grab begins or ends it
// does the same without the leave, followed by the motion in the window the
// pointer is really in. Neither is where the pointer is, and Win32 sends a
// window no move as the pointer leaves it. With the capture the crossing
// point is real (unclamped) and goes to the capture window.
bool CrossingMotion(const SDL_MouseMotionEvent& motion)
{
    if (GetCapture())
        return false;
    SDL_Event pending[16];
    int count = SDL_PeepEvents(pending, 16, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    for (int i = 0; i < count; ++i) {
        const SDL_Event& next = pending[i];
        if (next.type == SDL_WINDOWEVENT) {
            if (next.window.event == SDL_WINDOWEVENT_LEAVE)
                return next.window.windowID == motion.windowID;
            continue;
        }
        if (next.type == SDL_MOUSEMOTION)
            return next.motion.windowID != motion.windowID;
        return false;
    }
    return false;
}

int ButtonIndex(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT:
        return 0;
    case SDL_BUTTON_RIGHT:
        return 1;
    case SDL_BUTTON_MIDDLE:
        return 2;
    case SDL_BUTTON_X1:
        return 3;
    case SDL_BUTTON_X2:
        return 4;
    default:
        return -1;
    }
}

} // namespace

namespace layer {

bool KeyOfSdlKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, UINT* virtualKey, UINT* scanCode,
                 bool* extended)
{
    KeyCode key = KeypadKey(scancode, (mod & KMOD_NUM) != 0);
    if (!key.virtualKey)
        key = FixedKey(scancode);
    if (!key.virtualKey)
        return false;
    // A letter is the one the layout puts there (A on an AZERTY keyboard's Q).
    if (keycode >= SDLK_a && keycode <= SDLK_z)
        key.virtualKey = UINT('A' + (keycode - SDLK_a));
    *virtualKey = key.virtualKey;
    *scanCode = key.scanCode;
    *extended = key.extended;
    return true;
}

void TranslateInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SDL_Keysym& keysym = event.key.keysym;
        const bool down = event.type == SDL_KEYDOWN;
        char text[kMaxKeyText] = "";
        SDL_Event next;
        // SDL queues a key's text right behind its key down.
        if (down && SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
            next.type == SDL_TEXTINPUT && SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) == 1)
            TextToCodePage(next.text.text, text, int(sizeof text));
        UINT virtualKey = 0, scanCode = 0;
        bool extended = false;
        if (KeyOfSdlKey(keysym.scancode, keysym.sym, keysym.mod, &virtualKey, &scanCode, &extended))
            NoteKey(virtualKey, scanCode, extended, down, event.key.repeat != 0, text);
        break;
    }
    case SDL_MOUSEMOTION:
        if (CrossingMotion(event.motion))
            break;
        NoteMouseMove(SlotOfSdlWindowId(event.motion.windowID), event.motion.x, event.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        NoteMouseButton(SlotOfSdlWindowId(event.button.windowID), event.button.x, event.button.y,
                        ButtonIndex(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        break;
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& wheel = event.wheel;
        const float sign = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        const int slot = SlotOfSdlWindowId(wheel.windowID);
        const int vertical = int(std::lround(sign * wheel.preciseY * WHEEL_DELTA));
        const int horizontal = int(std::lround(sign * wheel.preciseX * WHEEL_DELTA));
        if (vertical)
            NoteWheel(slot, wheel.mouseX, wheel.mouseY, vertical, false);
        if (horizontal)
            NoteWheel(slot, wheel.mouseX, wheel.mouseY, horizontal, true);
        break;
    }
    default:
        break;
    }
}

void TranslateFocusEvent(int slot, Uint8 kind)
{
    if (kind == SDL_WINDOWEVENT_FOCUS_GAINED)
        TranslateFocusGain(slot);
    else if (kind == SDL_WINDOWEVENT_LEAVE)
        NoteMouseLeft(slot);
}

void AskedForFocus(int slot)
{
    g_focusAsked = slot;
    g_focusAskedAt = SDL_GetTicks();
}

} // namespace layer
