// Top-level windows walked with EnumWindows; the close is posted, as Wine posts
// it for an X close request, so the program's own loop takes it.
#include "win32_window.h"

#include <cstring>

namespace {

struct Search {
    const char* caption;
    DWORD processId;
    HWND found;
};

BOOL CALLBACK Visit(HWND window, LPARAM lParam)
{
    Search* search = reinterpret_cast<Search*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char caption[512] = "";
    GetWindowTextA(window, caption, int(sizeof caption));
    if (IsWindowVisible(window) && std::strcmp(caption, search->caption) == 0 &&
        (!search->processId || owner == search->processId)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

} // namespace

HWND FindWindowByCaption(const char* caption, DWORD processId)
{
    Search search = {caption, processId, nullptr};
    EnumWindows(Visit, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void SendDeleteWindow(HWND window)
{
    PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}
