// The wrapped malloc and free of the image tests: the linker sends every call
// that our objects make to __wrap_malloc and __wrap_free, which take note and
// forward to the real ones (the sanitizer's, in a sanitized build). One thread only.
#include "malloc_probe.h"

#include <cstdint>

extern "C" void* __real_malloc(std::size_t size);
extern "C" void __real_free(void* block);

namespace {

bool g_recording = false;
std::size_t g_largest = 0;
// The blocks handed out while recording and not yet freed; a fixed table, so
// the probe itself allocates nothing.
const std::size_t kMostBlocks = 64;
void* g_live[kMostBlocks];
std::size_t g_liveCount = 0;
bool g_overflow = false;
std::size_t g_requests = 0;
std::size_t g_refused = 0; // the first request that gets null; 0 for none

} // namespace

extern "C" void* __wrap_malloc(std::size_t size)
{
    if (g_recording && size > g_largest)
        g_largest = size;
    if (g_recording && g_refused && ++g_requests >= g_refused)
        return nullptr;
    void* block = __real_malloc(size);
    if (g_recording) {
        if (block && g_liveCount < kMostBlocks)
            g_live[g_liveCount++] = block;
        else if (block)
            g_overflow = true;
    }
    return block;
}

extern "C" void __wrap_free(void* block)
{
    for (std::size_t i = 0; block && i < g_liveCount; ++i) {
        if (g_live[i] == block) {
            g_live[i] = g_live[--g_liveCount];
            break;
        }
    }
    __real_free(block);
}

void StartRecordingAllocations()
{
    g_largest = 0;
    g_liveCount = 0;
    g_overflow = false;
    g_requests = 0;
    g_refused = 0;
    g_recording = true;
}

std::size_t StopRecordingAllocations()
{
    g_recording = false;
    return g_largest;
}

void RefuseAllocation(std::size_t nth)
{
    g_refused = nth;
}

std::size_t RecordedBlocksStillLive()
{
    return g_overflow ? SIZE_MAX : g_liveCount;
}
