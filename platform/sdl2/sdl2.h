// Inside the SDL2 back end: the SDL window behind each window record and the
// pacing of event pumps. Only the back end's own files and its test seam include it.
#pragma once

#include "layer.h"

#include <SDL.h>

namespace layer {

// The SDL window of each record (null while it has none), by slot.
extern SDL_Window* g_sdlWindows[kMaxWindows];

// The window record whose SDL window has this id, or -1.
int SlotOfSdlWindowId(Uint32 id);

// Asks the next PeekMessageA to pump the display connection whatever the time:
// the back end has talked to the display since.
void MarkPumpDue();

} // namespace layer
