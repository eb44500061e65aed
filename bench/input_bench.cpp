// The time from a key injected into the X server (XTest, as a keyboard's press
// arrives) to its WM_KEYDOWN in a window procedure on our layer's SDL2 back end,
// and, side by side in the same process, to SDL_KEYDOWN on a bare SDL2 window.
// Each way twice: a loop that polls (PeekMessageA / SDL_PollEvent, as the
// demo's loop does) and a loop that waits (GetMessageA / SDL_WaitEvent).
// Manual time: from just before the press is sent to the moment the message or
// event is seen; the key's release and what it makes are taken untimed.
#include "paired.h"
#include "win32.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

const char kOursTitle[] = "Umbracast input bench";
const char kBareTitle[] = "SDL2 input bench";

Display* g_injector = nullptr; // a connection of its own, as a keyboard is another client
KeyCode g_key = 0;
HWND g_ours = NULL;
SDL_Window* g_bare = nullptr;

// When the window procedure saw the key go down and up (seconds, 0: not yet).
double g_downSeen = 0.0;
bool g_upSeen = false;

LRESULT CALLBACK BenchProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN && wParam == 'A' && g_downSeen == 0.0)
        g_downSeen = NowSeconds();
    if (message == WM_KEYUP && wParam == 'A')
        g_upSeen = true;
    return DefWindowProcA(hWnd, message, wParam, lParam);
}

// The SDL window behind a layer window, found by its caption.
SDL_Window* SdlWindowTitled(const char* title)
{
    for (Uint32 id = 1; id < 256; ++id) {
        SDL_Window* window = SDL_GetWindowFromID(id);
        if (window && std::strcmp(SDL_GetWindowTitle(window), title) == 0)
            return window;
    }
    return nullptr;
}

// The X server sends the keyboard to this SDL window from now on.
bool FocusX(SDL_Window* window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    XSetInputFocus(g_injector, info.info.x11.window, RevertToPointerRoot, CurrentTime);
    XSync(g_injector, False);
    return true;
}

void Press(bool down)
{
    XTestFakeKeyEvent(g_injector, g_key, down ? True : False, CurrentTime);
    XFlush(g_injector);
}

// The press comes from another thread at a moment of its own, 0 to 2 ms after
// the loop started, as a user's does: while the loop polls or waits, not right
// after it last looked. Returns when it was sent.
class Presser {
public:
    Presser() : m_thread([this] { Run(); }) {}
    double Join()
    {
        m_thread.join();
        return m_pressedAt;
    }

private:
    void Run()
    {
        static unsigned s_state = 12345;
        s_state = s_state * 1103515245u + 12345u;
        const double spell = 0.002 * double((s_state >> 8) & 0xFFFF) / 65536.0;
        const double start = NowSeconds();
        while (NowSeconds() - start < spell) {
        }
        m_pressedAt = NowSeconds();
        Press(true);
    }
    double m_pressedAt = 0.0;
    std::thread m_thread;
};

// Up to 2 s for a message or event; false when it never came.
template <typename Seen, typename Step>
bool Until(Seen seen, Step step)
{
    const double start = NowSeconds();
    while (!seen()) {
        if (NowSeconds() - start > 2.0)
            return false;
        step();
    }
    return true;
}

void PeekOne()
{
    MSG msg;
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void GetOne()
{
    MSG msg;
    if (GetMessageA(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

template <typename Step>
void LayerKeyLatency(benchmark::State& state, Step step)
{
    SetForegroundWindow(g_ours);
    if (!FocusX(SdlWindowTitled(kOursTitle))) {
        state.SkipWithError("no X11 window behind the layer's window");
        return;
    }
    // Whatever the focus change made, handled before the first press.
    const double settle = NowSeconds();
    while (NowSeconds() - settle < 0.2)
        PeekOne();
    for (auto _ : state) {
        g_downSeen = 0.0;
        g_upSeen = false;
        Presser presser;
        const bool seen = Until([] { return g_downSeen != 0.0; }, step);
        const double pressedAt = presser.Join();
        if (!seen) {
            state.SkipWithError("WM_KEYDOWN did not come");
            return;
        }
        state.SetIterationTime(g_downSeen - pressedAt);
        Press(false);
        if (!Until([] { return g_upSeen; }, step)) {
            state.SkipWithError("WM_KEYUP did not come");
            return;
        }
    }
}

void BM_KeyToWmKeyDownPeek(benchmark::State& state)
{
    LayerKeyLatency(state, PeekOne);
}

void BM_KeyToWmKeyDownGetMessage(benchmark::State& state)
{
    LayerKeyLatency(state, GetOne);
}

template <bool kWait>
void BM_KeyToSdlKeyDown(benchmark::State& state)
{
    if (!FocusX(g_bare)) {
        state.SkipWithError("no X11 window behind the bare SDL window");
        return;
    }
    const Uint32 bareId = SDL_GetWindowID(g_bare);
    bool down = false, up = false;
    double downAt = 0.0;
    auto step = [&] {
        SDL_Event event;
        if (!(kWait ? SDL_WaitEventTimeout(&event, 100) : SDL_PollEvent(&event)))
            return;
        if (event.type == SDL_KEYDOWN && event.key.windowID == bareId && event.key.keysym.sym == SDLK_a && !down) {
            down = true;
            downAt = NowSeconds();
        }
        if (event.type == SDL_KEYUP && event.key.windowID == bareId && event.key.keysym.sym == SDLK_a)
            up = true;
    };
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    for (auto _ : state) {
        down = up = false;
        Presser presser;
        const bool seen = Until([&] { return down; }, step);
        const double pressedAt = presser.Join();
        if (!seen) {
            state.SkipWithError("SDL_KEYDOWN did not come");
            return;
        }
        state.SetIterationTime(downAt - pressedAt);
        Press(false);
        if (!Until([&] { return up; }, step)) {
            state.SkipWithError("SDL_KEYUP did not come");
            return;
        }
    }
}

void BM_KeyToSdlKeyDownPoll(benchmark::State& state)
{
    BM_KeyToSdlKeyDown<false>(state);
}

void BM_KeyToSdlKeyDownWait(benchmark::State& state)
{
    BM_KeyToSdlKeyDown<true>(state);
}

BENCHMARK(BM_KeyToWmKeyDownPeek)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyToWmKeyDownGetMessage)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyToSdlKeyDownPoll)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_KeyToSdlKeyDownWait)->Iterations(200)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Our window through the layer at the screen's left, the bare one beside it.
bool OpenWindows(std::string* error)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = BenchProc;
    windowClass.hInstance = GetModuleHandleA(NULL);
    windowClass.lpszClassName = "InputBench";
    if (!RegisterClassA(&windowClass)) {
        *error = "RegisterClassA failed";
        return false;
    }
    RECT rect = {0, 0, 320, 240};
    AdjustWindowRectEx(&rect, WS_OVERLAPPEDWINDOW, FALSE, 0);
    g_ours = CreateWindowExA(0, "InputBench", kOursTitle, WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                             rect.bottom - rect.top, NULL, NULL, GetModuleHandleA(NULL), NULL);
    if (!g_ours) {
        *error = "CreateWindowExA failed";
        return false;
    }
    ShowWindow(g_ours, SW_SHOW);
    g_bare = SDL_CreateWindow(kBareTitle, 400, 0, 320, 240, SDL_WINDOW_SHOWN);
    if (!g_bare) {
        *error = std::string("SDL_CreateWindow: ") + SDL_GetError();
        return false;
    }
    g_injector = XOpenDisplay(nullptr);
    int event = 0, errorBase = 0, major = 0, minor = 0;
    if (!g_injector || !XTestQueryExtension(g_injector, &event, &errorBase, &major, &minor)) {
        *error = "no X display with the XTest extension";
        return false;
    }
    g_key = XKeysymToKeycode(g_injector, XK_a);
    return g_key != 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string error;
    if (!OpenWindows(&error)) {
        std::fprintf(stderr, "input_bench: %s\n", error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DestroyWindow(g_ours);
    SDL_DestroyWindow(g_bare);
    XCloseDisplay(g_injector);
    return 0;
}
