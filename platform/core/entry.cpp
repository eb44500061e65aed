// The process entry on platforms without Windows: main hands the arguments to
// WinMain as one command line, the way the Windows start-up does, and returns
// its result as the exit code. Quoting is simplified: arguments with spaces
// are wrapped in double quotes, embedded quotes are passed as they are.
#include "win32.h"

#include <string>

int main(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        std::string argument = argv[i];
        bool quote = argument.empty() || argument.find_first_of(" \t") != std::string::npos;
        if (!commandLine.empty())
            commandLine += ' ';
        commandLine += quote ? "\"" + argument + "\"" : argument;
    }
    return WinMain(GetModuleHandleA(NULL), NULL, &commandLine[0], SW_SHOWDEFAULT);
}
