// The calls a test can make fail through the test seam, and their failure
// schedules: shared by the SDL2 layer's seam and the one over the real Win32
// API, so both accept the same names. No platform header needed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace seam {

enum Call {
    kGetModuleHandleA,
    kRegisterClassA,
    kUnregisterClassA,
    kLoadIconA,
    kLoadCursorA,
    kAdjustWindowRectEx,
    kCreateWindowExA,
    kDestroyWindow,
    kSetForegroundWindow,
    kGetDC,
    kReleaseDC,
    kChoosePixelFormat,
    kSetPixelFormat,
    kWglCreateContext,
    kWglMakeCurrent,
    kWglDeleteContext,
    kWglGetProcAddress,
    kSwapBuffers,
    kChangeDisplaySettingsA,
    kMessageBoxA,
    kPostMessageA,
    kCallCount
};

// Indexed by Call.
constexpr const char* kCallNames[kCallCount] = {
    "GetModuleHandleA",
    "RegisterClassA",
    "UnregisterClassA",
    "LoadIconA",
    "LoadCursorA",
    "AdjustWindowRectEx",
    "CreateWindowExA",
    "DestroyWindow",
    "SetForegroundWindow",
    "GetDC",
    "ReleaseDC",
    "ChoosePixelFormat",
    "SetPixelFormat",
    "wglCreateContext",
    "wglMakeCurrent",
    "wglDeleteContext",
    "wglGetProcAddress",
    "SwapBuffers",
    "ChangeDisplaySettingsA",
    "MessageBoxA",
    "PostMessageA",
};

// Bit k of a call's schedule set: its (k+1)-th next call fails. Marks the n-th
// next call of the named function in failures[]. A misspelt name or a
// schedule out of reach would make a test pass for the wrong reason: stop the
// test loudly instead.
inline void ScheduleFailure(uint64_t (&failures)[kCallCount], const char* functionName, int n)
{
    if (n < 1 || n > 64) {
        std::fprintf(stderr, "SeamFailCall(\"%s\", %d): n must be 1..64\n", functionName ? functionName : "", n);
        std::abort();
    }
    for (int call = 0; call < kCallCount; ++call) {
        if (functionName && std::strcmp(kCallNames[call], functionName) == 0) {
            failures[call] |= uint64_t(1) << (n - 1);
            return;
        }
    }
    std::fprintf(stderr, "SeamFailCall: the seam cannot fail \"%s\"\n", functionName ? functionName : "(null)");
    std::abort();
}

// Whether this call is the one to fail; consumes one step of the schedule.
inline bool TakeFailure(uint64_t& schedule)
{
    if (!schedule)
        return false;
    bool fail = (schedule & 1) != 0;
    schedule >>= 1;
    return fail;
}

} // namespace seam
