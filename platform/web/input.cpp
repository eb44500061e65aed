// Web back end: the canvas's keyboard, mouse and focus events as the core's
// notes, the waiting calls, the caption and the pointer's place. The browser
// side (library_web.js) maps each event to what a PC keyboard and mouse
// report (virtual key, scan code, extended flag, the key's text; buttons and
// wheel notches at client coordinates) and keeps it until the next pump; the
// core makes Win32's messages of them.
#include "web.h"

#include <emscripten.h>

namespace layer {

namespace {

enum EventKind { kNone, kKey, kMove, kButton, kWheel, kFocus, kLeft, kOrigin };

bool IsLockKey(int virtualKey)
{
    return virtualKey == VK_CAPITAL || virtualKey == VK_NUMLOCK || virtualKey == VK_SCROLL;
}

} // namespace

void DeliverEvents()
{
    int fields[10];
    char utf8[4 * kMaxKeyText];
    int kind;
    while ((kind = umbracast_web_take_event(fields, utf8, sizeof utf8)) != kNone) {
        int slot = g_canvasSlot;
        if (slot < 0 || !g_layer.windows[slot].used)
            continue;
        switch (kind) {
        case kKey: {
            // The browser says how the lock keys stand with each key; a lock
            // key's own press changes them, which the core counts itself.
            if (fields[6] && !IsLockKey(fields[3]))
                NoteLockKeys(fields[7] != 0, fields[8] != 0, fields[9] != 0);
            char text[kMaxKeyText];
            TextToCodePage(utf8, text, sizeof text);
            NoteKey(UINT(fields[3]), UINT(fields[4]), fields[5] != 0, fields[1] != 0, fields[2] != 0, text);
            break;
        }
        case kMove:
            NoteMouseMove(slot, fields[1], fields[2]);
            break;
        case kButton:
            NoteMouseButton(slot, fields[1], fields[2], fields[3], fields[4] != 0);
            break;
        case kWheel:
            NoteWheel(slot, fields[1], fields[2], fields[3], fields[4] != 0);
            break;
        case kFocus:
            NoteFocus(slot, fields[1] != 0);
            break;
        case kLeft:
            NoteMouseLeft(slot);
            break;
        case kOrigin:
            NoteMoved(slot, fields[1], fields[2]);
            break;
        }
    }
}

void NativeWaitEvent(DWORD milliseconds)
{
    // Only direct calls can be suspended: inside a window procedure the
    // browser cannot run, so nothing could arrive while waiting there.
    if (g_layer.procedureDepth > 0 || umbracast_web_pending())
        return;
    NoteWaited();
    umbracast_web_wait_event(milliseconds == kWaitForever ? -1 : int(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds));
}

void NativeSleep(DWORD milliseconds)
{
    int wait = int(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds);
    if (g_layer.procedureDepth == 0) {
        NoteWaited();
        umbracast_web_sleep(wait);
        return;
    }
    // Inside a window procedure the time passes all the same, with the page held.
    double end = emscripten_get_now() + wait;
    while (emscripten_get_now() < end) {
    }
}

void ShowTitle(const char* caption)
{
    // Each character of the code page is up to three bytes of UTF-8.
    char title[3 * kMaxTitle];
    CodePageToText(caption, title, sizeof title);
    umbracast_web_set_title(title);
}

void NativeSetTitle(int slot, const char* title)
{
    if (slot == g_canvasSlot)
        ShowTitle(title);
}

// The canvas already keeps the pointer's events while a button is held (it
// captures the pointer at every press), and the core decides which of them a
// captured window gets; a browser gives no events outside the page otherwise.
void NativeCapture(int, bool) {}

bool NativeCursorPos(POINT* point)
{
    int x = 0, y = 0;
    if (!umbracast_web_cursor_pos(&x, &y))
        return false;
    point->x = x;
    point->y = y;
    return true;
}

} // namespace layer
