// A program whose WinMain shows what the entry point handed it: the command
// line on stdout, whether the instance is the module handle, and an exit code
// taken from the command line's length.
#include "win32.h"

#include <cstdio>
#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd)
{
    std::printf("instance=%s previous=%s show=%d line=[%s]\n", hInstance == GetModuleHandleA(NULL) ? "module" : "other",
                hPrevInstance ? "set" : "null", nShowCmd, lpCmdLine);
    return 40 + int(std::strlen(lpCmdLine) % 10);
}
