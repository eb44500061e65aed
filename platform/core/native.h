// What each back end of the platform layer provides to the shared core: the
// window system's own windows, events, GL contexts, display modes and boxes.
// The core keeps every Win32 rule (handles, records, messages, failure values)
// and calls these only for what the window system itself must do; slots are
// the core's window records (g_layer.windows), which a back end may read.
#pragma once

#include "win32_sdl.h"

#include <cstdint>

namespace layer {

struct NativeMode {
    int width;
    int height;
    // 0 when the window system does not say.
    int refresh;
};

// Starts the display connection; on failure says once, in one line for the
// user, what to do, and returns false. Called once.
bool NativeStartVideo();
// The last failure of the window system in words ("" when it gave none).
const char* NativeError();
// The running program's own name, which starts every line the layer writes
// for the user: the layer runs inside anyone's program.
const char* NativeProgramName();
// Delivers what the window system has to say through the Note... calls of layer.h.
void NativePump();
// Waits, without spinning, until the window system has something for the next
// NativePump or `milliseconds` have passed (kWaitForever: no limit); the next
// NativePump then looks at the window system whatever its pacing. A back end
// that must let its host run while it waits (the browser) does so here.
constexpr DWORD kWaitForever = 0xFFFFFFFF;
void NativeWaitEvent(DWORD milliseconds);
// Lets at least `milliseconds` pass (the host keeps running meanwhile).
void NativeSleep(DWORD milliseconds);
// Forgets every event not yet delivered (the test seam's reset).
void NativeDropEvents();

// A window for record `slot`, shown if the record is visible, full screen if a
// mode is in force and the window is a popup; with GL and the given format's
// colour, depth and stencil sizes when one is given. The record has none yet.
bool NativeCreateWindow(int slot, const PIXELFORMATDESCRIPTOR* format);
void NativeDestroyWindow(int slot);
void NativeShowWindow(int slot, bool show);
void NativeRaiseWindow(int slot);
void NativeMinimizeWindow(int slot);
void NativeRestoreWindow(int slot);
void NativeMaximizeWindow(int slot);
// The caption of the window system's window (or what stands for it).
void NativeSetTitle(int slot, const char* title);
// Keeps the pointer's events coming to the window while the pointer is
// outside it (capture = true), or lets them go where the pointer is again.
void NativeCapture(int slot, bool capture);
// Where the pointer is now, in screen coordinates; false when the window
// system does not say (the core then keeps the last position it was told).
bool NativeCursorPos(POINT* point);
// The display mode in force has ended: full-screen windows return to the desktop.
void NativeLeaveFullscreen();

// The desktop's mode, and the modes the display offers (by index).
bool NativeDesktopMode(NativeMode* mode);
int NativeModeCount();
bool NativeModeAt(int index, NativeMode* mode);

// A GL context for a window made with GL; null on failure. It may leave the
// new context current: the core restores what WGL had current.
void* NativeCreateContext(int windowSlot);
void NativeDeleteContext(void* context);
// Makes a context current on a window with GL; windowSlot -1 releases.
bool NativeMakeCurrent(int windowSlot, void* context);
// Presents the back buffer of a window whose context is current.
void NativeSwap(int windowSlot);
// An extension function, or null when the extension is absent.
PROC NativeProcAddress(const char* name, const char* extension);

// Shows a message box and returns IDYES, IDNO or IDOK (a box closed
// unanswered counts as IDNO or IDOK), or 0 when no box can be shown.
int NativeMessageBox(int windowSlot, const char* text, const char* caption, UINT type);
void NativeShowCursor(bool show);

} // namespace layer
