// The Win32 API as the system sees it: the real <windows.h> on Windows, our
// SDL2-backed stand-in everywhere else.
#pragma once

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include "win32_sdl.h"
#endif
