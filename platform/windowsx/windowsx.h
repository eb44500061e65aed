// The unpacking macros of <windowsx.h>, for platforms without Windows, so that
// a program that includes <windowsx.h> builds unchanged on both. On Windows
// this folder is not on the include path and the real header is found.
#pragma once

#include "win32.h"

// Mouse coordinates are two signed 16-bit halves: negative left of or above
// the client area (a captured drag), and beyond 65535 never.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
