// The test seam of the SDL2 platform layer: scheduled failures by call name,
// a message-box responder, a hook just before a swap presents, a full reset
// that keeps SDL running, and counts of what is alive. Linux only; a library
// of its own (platform_test_seam) that tests and tools link, never installed.
#include "layer.h"
#include "test_seam.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace layer;

namespace {

// Indexed by layer::Call.
const char* const kCallNames[kCallCount] = {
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

SeamMessageBoxResponder g_responder;
SeamBeforeSwap g_beforeSwap;

bool AnswerMessageBox(const char* text, const char* caption, UINT type, int* answer)
{
    *answer = g_responder(text, caption, type);
    return true;
}

void RunBeforeSwap(HDC hDC)
{
    g_beforeSwap(hDC);
}

} // namespace

void SeamFailCall(const char* functionName, int n)
{
    // A misspelt name or a schedule out of reach would make a test pass for
    // the wrong reason: stop the test loudly instead.
    if (n < 1 || n > 64) {
        std::fprintf(stderr, "SeamFailCall(\"%s\", %d): n must be 1..64\n", functionName ? functionName : "", n);
        std::abort();
    }
    for (int call = 0; call < kCallCount; ++call) {
        if (functionName && std::strcmp(kCallNames[call], functionName) == 0) {
            g_layer.failures[call] |= uint64_t(1) << (n - 1);
            return;
        }
    }
    std::fprintf(stderr, "SeamFailCall: the layer cannot fail \"%s\"\n", functionName ? functionName : "(null)");
    std::abort();
}

void SeamSetMessageBoxResponder(SeamMessageBoxResponder responder)
{
    g_responder = std::move(responder);
    g_layer.answerMessageBox = g_responder ? AnswerMessageBox : nullptr;
}

void SeamSetBeforeSwap(SeamBeforeSwap hook)
{
    g_beforeSwap = std::move(hook);
    g_layer.beforeSwap = g_beforeSwap ? RunBeforeSwap : nullptr;
}

void SeamReset()
{
    DestroyEverything();
    if (g_layer.videoReady) {
        // Events of windows that are gone must not reach the next test.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_ShowCursor(SDL_ENABLE);
    }
    g_layer.fullscreenPending = false;
    g_layer.queueHead = 0;
    g_layer.queueCount = 0;
    g_layer.quitPosted = false;
    g_layer.quitCode = 0;
    g_layer.focus = nullptr;
    g_layer.active = nullptr;
    g_layer.cursorCount = 0;
    std::memset(g_layer.failures, 0, sizeof g_layer.failures);
    g_responder = nullptr;
    g_beforeSwap = nullptr;
    g_layer.answerMessageBox = nullptr;
    g_layer.beforeSwap = nullptr;
}

SeamLiveObjects SeamLive()
{
    SeamLiveObjects live = {0, 0, 0, 0};
    for (const WindowRecord& window : g_layer.windows) {
        live.windows += window.used ? 1 : 0;
        live.dcs += window.used && window.dcHandedOut ? 1 : 0;
    }
    for (const ContextRecord& context : g_layer.contexts)
        live.contexts += context.used ? 1 : 0;
    for (const ClassRecord& windowClass : g_layer.classes)
        live.classes += windowClass.used ? 1 : 0;
    return live;
}

unsigned SeamSdlWindowId(HWND hWnd)
{
    int slot = WindowSlot(hWnd);
    if (slot < 0 || !g_layer.windows[slot].sdlWindow)
        return 0;
    return SDL_GetWindowID(g_layer.windows[slot].sdlWindow);
}
