// The wrapped malloc of the reader's test program: the linker sends every call
// that our objects make to __wrap_malloc, which notes the size and forwards to
// the real one (the sanitizer's, in a sanitized build). One thread only.
#include "malloc_probe.h"

extern "C" void* __real_malloc(std::size_t size);

namespace {

bool g_recording = false;
std::size_t g_largest = 0;

} // namespace

extern "C" void* __wrap_malloc(std::size_t size)
{
    if (g_recording && size > g_largest)
        g_largest = size;
    return __real_malloc(size);
}

void StartRecordingAllocations()
{
    g_largest = 0;
    g_recording = true;
}

std::size_t StopRecordingAllocations()
{
    g_recording = false;
    return g_largest;
}
