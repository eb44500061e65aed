// Test seam of the platform: implemented over the layer's core, whatever its
// back end (test_seam.cpp, with test_seam_sdl2.cpp for SDL's part) and,
// in a Windows build, over the real Win32 API (test_seam_win32.cpp). Product
// code never includes this header: it lets tests fail chosen calls, answer
// message boxes, look at the back buffer before a swap, and count what is alive.
#pragma once

#include "win32.h"

#include <functional>
#include <string>
#include <vector>

// Make the n-th next call (n = 1: the very next) of the named layer function
// return its documented failure value, e.g. SeamFailCall("GetDC", 1).
void SeamFailCall(const char* functionName, int n = 1);

// Answers MessageBoxA instead of showing a box; it receives text, caption and
// type and returns IDYES, IDNO, IDOK or IDCANCEL. Without a responder the SDL2
// layer shows a real box and waits for it, the web layer shows its text in the
// page and counts it as left unanswered (No, Cancel or OK), and the seam over
// Win32 shows none and counts the box the same way.
typedef std::function<int(const char* text, const char* caption, UINT type)> SeamMessageBoxResponder;
void SeamSetMessageBoxResponder(SeamMessageBoxResponder responder);

// Runs inside SwapBuffers just before the buffers are presented, with the
// window's context current, so a test can read GL_BACK of a real frame.
typedef std::function<void(HDC hDC)> SeamBeforeSwap;
void SeamSetBeforeSwap(SeamBeforeSwap hook);

// Destroys every window, DC and context, unregisters every class, empties the
// queue, clears the quit flag, failures, responder and hook; the display
// connection (SDL, the page) stays.
void SeamReset();

// Records what the program asks of the platform: from SeamStartRecording on,
// each call of GetModuleHandleA, LoadIconA, LoadCursorA, RegisterClassA,
// UnregisterClassA, ChangeDisplaySettingsA, MessageBoxA, ShowCursor,
// AdjustWindowRectEx, CreateWindowExA, GetDC, ReleaseDC, ChoosePixelFormat,
// SetPixelFormat, wglCreateContext, wglMakeCurrent, wglDeleteContext,
// wglGetProcAddress, ShowWindow, SetForegroundWindow, SetFocus, GetClientRect,
// DestroyWindow and SwapBuffers made from outside the platform (by the program
// or its window procedures, not by the platform itself) becomes one line: the
// call with its arguments as the platform received them, then its result,
// e.g. "ShowWindow(window1, SW_SHOW) -> FALSE". Records are written as their
// members that are not zero ({dmSize=148 dmFields=0x1c0000 ...}; any other
// byte that is not zero as +offset=value), texts quoted, resource ids as
// numbers. Handles and procedures get the names given to SeamStopRecording,
// the others their kind and the order they first appear in: window1, dc1,
// context1, module1, icon1, cursor1, proc1. A real message box is never shown
// either way; SeamReset ends a recording.
struct SeamName {
    const void* value;
    std::string name;
};
void SeamStartRecording();
std::vector<std::string> SeamStopRecording(const std::vector<SeamName>& names = {});

struct SeamLiveObjects {
    int windows;
    int dcs;
    int contexts;
    int classes;
};
SeamLiveObjects SeamLive();

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
// The SDL window id behind a window (0 while it has none), so tests can inject
// events through SDL_PushEvent and the real translation.
unsigned SeamSdlWindowId(HWND hWnd);
#endif
