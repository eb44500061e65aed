// The calls a test can make fail through the test seam, and their failure
// schedules: shared by the SDL2 layer's seam and the one over the real Win32
// API, so both accept the same names. No platform header needed.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <type_traits>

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

// One argument (or result) of a request the seam records, with the kind that
// says how to write it: a number, a handle (named when written), the address
// of a text or of a record whose members are written out.
struct RequestArg {
    enum Kind : uint8_t {
        kInt,
        kHex,
        kBool,
        kAtom,
        kWindow,
        kDC,
        kContext,
        kModule,
        kIcon,
        kCursor,
        kMenu,
        kBrush,
        kProc,
        kPointer,
        kText,
        kResource,
        kShowCommand,
        kBoxType,
        kClass,
        kMode,
        kFormat,
        kRect,
    };
    Kind kind;
    uintptr_t value;
};

template <typename T>
uintptr_t RequestBits(T value)
{
    if constexpr (std::is_null_pointer<T>::value)
        return 0;
    else if constexpr (std::is_pointer<T>::value)
        return reinterpret_cast<uintptr_t>(value);
    else
        return static_cast<uintptr_t>(value);
}

template <typename T>
RequestArg Arg(RequestArg::Kind kind, T value)
{
    return RequestArg{kind, RequestBits(value)};
}

// Notes one call of a Win32 function for the recording, made first thing in
// the function (no-op without a note function); the function returns its
// result through Return, which notes it on the call's own line (calls made in
// between, by a window procedure, have lines of their own).
class RequestScope {
public:
    typedef int (*NoteCall)(const char* call, const RequestArg* args, int count);
    typedef void (*NoteReturn)(int line, RequestArg result);

    RequestScope(NoteCall note, NoteReturn noteReturn, const char* call, std::initializer_list<RequestArg> args)
        : m_noteReturn(note ? noteReturn : nullptr), m_line(note ? note(call, args.begin(), int(args.size())) : -1)
    {
    }
    RequestScope(const RequestScope&) = delete;
    RequestScope& operator=(const RequestScope&) = delete;

    template <typename T>
    T Return(RequestArg::Kind kind, T result)
    {
        if (m_noteReturn)
            m_noteReturn(m_line, RequestArg{kind, RequestBits(result)});
        return result;
    }

private:
    NoteReturn m_noteReturn;
    int m_line;
};

} // namespace seam
