// Web back end: the page as the display. The display starts when the page
// gave the program its canvas; the browser gets its turn from inside the
// layer, once per animation frame: at each swap, and at a PeekMessageA that
// finds nothing posted with no swap since the previous PeekMessageA (a loop
// that only waits for messages). A close request from the page is
// posted as the window system's close; message boxes are lines in the page.
#include "web.h"

#include <cstdio>

namespace {

using namespace layer;

// Whether a swap let the browser have a frame since the last pump.
bool g_waitedSincePump = true;

} // namespace

namespace layer {

int g_canvasSlot = -1;

void WaitForFrame(bool idle)
{
    // The program is suspended by unwinding its calls, which only direct
    // calls can do: from inside a window procedure (called through a
    // pointer) the browser gets its turn at the loop's next wait instead.
    if (g_layer.procedureDepth > 0)
        return;
    g_waitedSincePump = true;
    umbracast_web_next_frame(idle ? 1 : 0);
}

bool NativeStartVideo()
{
    if (umbracast_web_start())
        return true;
    char line[256];
    std::snprintf(line, sizeof line, "%s: the page gave no canvas (Module.canvas) to draw on", NativeProgramName());
    umbracast_web_show_line(line);
    return false;
}

const char* NativeProgramName()
{
    static char name[128];
    if (!name[0])
        umbracast_web_program_name(name, int(sizeof name));
    return name;
}

DWORD NativeTicks()
{
    return umbracast_web_ticks();
}

void NativePump()
{
    // Without the wait, a loop that peeks an empty queue would never let the
    // browser deliver anything, nor draw, nor answer.
    if (!g_waitedSincePump && g_layer.queueCount == 0 && !g_layer.quitPosted)
        WaitForFrame(true);
    g_waitedSincePump = false;
    if (umbracast_web_take_close() && g_canvasSlot >= 0 && g_layer.windows[g_canvasSlot].used)
        NoteCloseRequest(g_canvasSlot);
}

void NativeDropEvents()
{
    umbracast_web_take_close();
}

void NativeLeaveFullscreen() {}

bool NativeDesktopMode(NativeMode* mode)
{
    // The screen the browser shows the page on: its one mode.
    int width = 0, height = 0;
    umbracast_web_screen_size(&width, &height);
    *mode = NativeMode{width, height, 0};
    return true;
}

int NativeModeCount()
{
    return 1;
}

bool NativeModeAt(int index, NativeMode* mode)
{
    return index == 0 && NativeDesktopMode(mode);
}

int NativeMessageBox(int windowSlot, const char* text, const char* caption, UINT type)
{
    (void)windowSlot;
    char line[1024];
    std::snprintf(line, sizeof line, "%s: %s", caption, text);
    umbracast_web_show_line(line);
    // Shown, not asked: the answer of a box closed unanswered.
    switch (type & MB_TYPEMASK) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

void NativeShowCursor(bool show)
{
    (void)show;
}

} // namespace layer
