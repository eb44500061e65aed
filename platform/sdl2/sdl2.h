// Inside the SDL2 back end: the SDL window behind each window record, the
// pacing of event pumps and the input translation. Only the back end's own files and its test seam include it.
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

// Keyboard, text, mouse and focus events handed to the core (input.cpp).
void TranslateInputEvent(const SDL_Event& event);
void TranslateFocusEvent(int slot, Uint8 kind);
// The layer asked the window system to give window `slot` the focus.
void AskedForFocus(int slot);
// A key's virtual key, scan code and extended flag; false for a key that has none.
bool KeyOfSdlKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 mod, UINT* virtualKey, UINT* scanCode,
                 bool* extended);

} // namespace layer
