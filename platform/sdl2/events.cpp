// SDL2 back end: SDL's window events handed to the core as Win32 reports them
// (size, move, minimise, restore, close request, focus), its input events to
// input.cpp; other events have no Win32 meaning here. Waiting is SDL's own
// (SDL_WaitEventTimeout, which sleeps on the display connection).
// NOTE: pumping X costs about 5 us (several failing reads of the socket), so a
// peek pumps only after the layer has talked to the display (a swap, a shown
// window, ...) or once a millisecond has passed; SDL's own queue, where
// SDL_PushEvent puts events, is looked at on every call.
#include "sdl2.h"

#include <ctime>

namespace {

using namespace layer;

constexpr int64_t kPumpIntervalNs = 1000000;

// When the last pump ran, and whether the layer has talked to the display
// since (then the next peek pumps at once).
int64_t g_lastPumpNs;
bool g_pumpDue;

int64_t MonotonicNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void TranslateWindowEvent(const SDL_WindowEvent& event)
{
    int slot = SlotOfSdlWindowId(event.windowID);
    if (slot < 0)
        return;
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        NoteResized(slot, event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        NoteMinimized(slot);
        break;
    case SDL_WINDOWEVENT_RESTORED:
        NoteRestored(slot);
        break;
    case SDL_WINDOWEVENT_MOVED:
        NoteMoved(slot, event.data1, event.data2);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        NoteCloseRequest(slot);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_LEAVE:
        TranslateFocusEvent(slot, event.event);
        break;
    default:
        break;
    }
}

} // namespace

namespace layer {

void MarkPumpDue()
{
    g_pumpDue = true;
}

void NativePump()
{
    int64_t now = MonotonicNs();
    if (g_pumpDue || now - g_lastPumpNs >= kPumpIntervalNs) {
        g_pumpDue = false;
        g_lastPumpNs = now;
        SDL_PumpEvents();
    }
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        if (event.type == SDL_WINDOWEVENT)
            TranslateWindowEvent(event.window);
        else
            TranslateInputEvent(event);
    }
}

void NativeWaitEvent(DWORD milliseconds)
{
    SDL_WaitEventTimeout(nullptr, milliseconds == kWaitForever ? -1 : int(milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds));
    // What woke the wait is still in the display connection or SDL's queue.
    g_pumpDue = true;
}

void NativeSleep(DWORD milliseconds)
{
    do {
        const DWORD step = milliseconds > 0x7FFFFFFF ? 0x7FFFFFFF : milliseconds;
        SDL_Delay(step);
        if (milliseconds != kWaitForever)
            milliseconds -= step;
    } while (milliseconds > 0);
}

void NativeDropEvents()
{
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

} // namespace layer
