// Real input for tests, through the window system: XTest on X11, SendInput on
// Windows. What arrives goes the way a user's input goes (focus, capture, the
// window under the pointer), so the tests check the whole path.
#pragma once

#include "win32.h"

// Real input through the window system: XTest on X11, SendInput on Windows. Each returns false when the
// system refused or the key has no code here. Coordinates are screen coordinates.
bool InjectKey(UINT virtualKey, bool down);
bool InjectMouseMove(int screenX, int screenY);
bool InjectButton(int button, bool down);       // 0 left, 1 right, 2 middle, 3 X1, 4 X2
bool InjectWheel(int notches, bool horizontal); // positive: away from the user / to the right
void FlushInjected();                           // the window system has them before this returns
