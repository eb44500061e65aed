// Keeps the Win32 desktop in use while a test run lasts (Windows build only;
// scripts/ci-windows.sh starts it before the run and ends it after). Wine
// closes a desktop a second after the last program on it ends, and the next
// program that needs it starts the desktop's process anew, which inherits that
// program's output: ctest then counts the program as running until the
// desktop's process ends, a second later, or, while other programs keep the
// desktop open, until the time limit. This program asks for the desktop
// first, so the desktop's process inherits its output instead, says "ready"
// and waits until it is ended.
#include <windows.h>

#include <cstdio>

int main()
{
    if (!GetDesktopWindow()) {
        std::fputs("desktop_keeper: no desktop window\n", stderr);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
