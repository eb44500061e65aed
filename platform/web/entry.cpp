// The process entry in a page: main runs WinMain (a page passes no command
// line) and hands its result to the page, which shows it.
#include "web.h"

int main()
{
    char commandLine[] = "";
    int code = WinMain(GetModuleHandleA(NULL), NULL, commandLine, SW_SHOWDEFAULT);
    umbracast_web_exit(code);
    return code;
}
