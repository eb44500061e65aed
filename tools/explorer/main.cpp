// The explorer's entry: the keys printed, the window made, the loop run until
// the window is closed or Esc is pressed.
#include "explorer.h"

#include "app.h"
#include "glwindow.h"

#include <cstdio>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    std::fputs(kLegendLines, stdout);
    std::fflush(stdout);
    if (!StartExplorer(hInstance)) {
        std::fprintf(stderr, "explorer: %s\n", g_window->ErrorText());
        delete g_window;
        return 1;
    }
    MSG msg = {};
    while (StepExplorer(true, &msg)) {
    }
    EndExplorer();
    delete g_window;
    return static_cast<int>(msg.wParam);
}
