// Finding a program's top-level window by caption and process on the real
// Win32 API, and asking it to close the way a window manager's close request
// arrives there: as WM_SYSCOMMAND with SC_CLOSE. The Windows side of x11_window.h.
#pragma once

#include <windows.h>

// The first visible top-level window with this caption (and, when processId is
// not 0, of that process), or NULL.
HWND FindWindowByCaption(const char* caption, DWORD processId = 0);

// The close box's request.
void SendDeleteWindow(HWND window);
