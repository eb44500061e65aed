// LD_PRELOAD shim of the start-up benchmark: once the first SDL_GL_SwapWindow has
// returned it writes CLOCK_MONOTONIC (ns, 8 bytes) to the descriptor named by
// UMBRACAST_BENCH_SWAP_FD and ends the process; without that variable it only passes on.
#include <SDL.h>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

extern "C" DECLSPEC void SDLCALL SDL_GL_SwapWindow(SDL_Window* window)
{
    typedef void (*SwapProc)(SDL_Window*);
    static SwapProc real = reinterpret_cast<SwapProc>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (real)
        real(window);
    const char* fd = std::getenv("UMBRACAST_BENCH_SWAP_FD");
    if (!fd)
        return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::int64_t ns = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
    const bool written = write(std::atoi(fd), &ns, sizeof ns) == static_cast<ssize_t>(sizeof ns);
    _exit(written ? 0 : 3);
}
