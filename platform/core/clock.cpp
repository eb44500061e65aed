// Time, for every back end: GetTickCount and the performance counter read one
// monotonic clock (the system's, which counts from its start as Windows'
// does), so a message's time, GetTickCount and QueryPerformanceCounter agree.
// Faithful: GetTickCount wraps at 2^32 and GetTickCount64 does not; the
// counter's frequency is fixed for the process (10 MHz, as on current
// Windows); Sleep(0) only gives up the rest of the time slice. Simplified:
// the tick has millisecond resolution rather than Windows' 10 to 16 ms steps.
#include "layer.h"

#include <chrono>

using namespace layer;

namespace {

constexpr LONGLONG kCounterFrequency = 10000000;

std::chrono::steady_clock::duration Now()
{
    return std::chrono::steady_clock::now().time_since_epoch();
}

} // namespace

namespace layer {

DWORD MessageTime()
{
    return GetTickCount();
}

} // namespace layer

DWORD WINAPI GetTickCount(void)
{
    return DWORD(GetTickCount64());
}

ULONGLONG WINAPI GetTickCount64(void)
{
    return ULONGLONG(std::chrono::duration_cast<std::chrono::milliseconds>(Now()).count());
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount)
{
    if (!lpPerformanceCount)
        return FALSE;
    using Ticks = std::chrono::duration<LONGLONG, std::ratio<1, kCounterFrequency>>;
    lpPerformanceCount->QuadPart = std::chrono::duration_cast<Ticks>(Now()).count();
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency)
{
    if (!lpFrequency)
        return FALSE;
    lpFrequency->QuadPart = kCounterFrequency;
    return TRUE;
}

void WINAPI Sleep(DWORD dwMilliseconds)
{
    NativeSleep(dwMilliseconds);
}
