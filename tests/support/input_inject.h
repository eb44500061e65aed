// Real input through the window system, for tests that drive real windows:
// XTest on X11 (input_inject_x11.cpp), SendInput on Windows. Each call returns
// false when the system refused or the key has no code here. Coordinates are
// screen coordinates. Include after GoogleTest.
#pragma once

#include "win32.h"

// Call before the first window is made. On X11 the test gets an X server of
// its own (DISPLAY then names it), so that no other test's window or pointer
// is in the way; on Windows there is nothing to prepare. False when it failed.
bool PrepareInputDesktop();

// A key by its virtual key; the left/right forms (VK_LSHIFT, VK_RCONTROL,
// VK_RMENU, ...) name one key, the generic VK_SHIFT/VK_CONTROL/VK_MENU the left one.
// A key down for a key already held makes it repeat as the window system
// repeats a held key: at least one more key down (X drops a second press, so
// on X11 the server's own autorepeat is waited for; on Windows it is one more
// key down).
bool InjectKey(UINT virtualKey, bool down);
bool InjectMouseMove(int screenX, int screenY);
// 0 left, 1 right, 2 middle, 3 X1, 4 X2.
bool InjectButton(int button, bool down);
// Positive: away from the user / to the right.
bool InjectWheel(int notches, bool horizontal);
// The window system has them all before this returns.
void FlushInjected();

// Whether one of this process's windows shows this caption (given in the
// ANSI code page) in the window system itself: on X11 its _NET_WM_NAME (and
// WM_NAME where the caption is ASCII), on Windows its window text.
bool WindowSystemShowsCaption(const char* caption);
