// Frame cost and loop overhead side by side in one process: the demo's loop pass
// against the same frame on SDL2 and an empty frame, PeekMessageA and SwapBuffers
// against the SDL calls beneath them. Wall-clock: llvmpipe renders on threads.
#include "app.h"
#include "gl_scenes.h"
#include "glwindow.h"
#include "paired.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Mesa compiles its pipeline variants on the first frames of each context.
const int kWarmUpPasses = 60;

void ReportFrames(benchmark::State& state, long frames)
{
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] = static_cast<double>(frames);
}

// (a) One pass of the demo's own loop, on the window object WinMain creates.
void BM_FrameUmbracast(benchmark::State& state)
{
    if (!UseUmbracast()) {
        state.SkipWithError("wglMakeCurrent on the demo's context failed");
        return;
    }
    long frames = 0;
    for (auto _ : state)
        frames += UmbracastPass() ? 1 : 0;
    ReportFrames(state, frames);
}

// (b) The same GL commands and pass on SDL2, no platform layer.
void BM_FrameBaseline(benchmark::State& state)
{
    if (!UseBaseline()) {
        state.SkipWithError("SDL_GL_MakeCurrent on the baseline context failed");
        return;
    }
    long frames = 0;
    for (auto _ : state)
        frames += BaselinePass() ? 1 : 0;
    ReportFrames(state, frames);
}

// (c) Clear and swap only: the floor under any frame on this renderer and screen.
void BM_FrameEmpty(benchmark::State& state)
{
    if (!UseBaseline()) {
        state.SkipWithError("SDL_GL_MakeCurrent on the baseline context failed");
        return;
    }
    SDL_Window* window = BaselineSdlWindow();
    long frames = 0;
    for (auto _ : state) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        SDL_GL_SwapWindow(window);
        ++frames;
    }
    ReportFrames(state, frames);
}

// Seconds per frame drawn over `passes` passes of one scene, its context made current first.
double FrameBlock(bool (*use)(), bool (*pass)(), int passes)
{
    use();
    long frames = 0;
    const double start = NowSeconds();
    for (int i = 0; i < passes; ++i)
        frames += pass() ? 1 : 0;
    return (NowSeconds() - start) / static_cast<double>(frames ? frames : 1);
}

// a/b: FPS of the demo's loop pass over FPS of the SDL2 baseline's.
void BM_FramePairedRatio(benchmark::State& state)
{
    constexpr int kBlock = 12;
    PairBlocks(
        state, [] { return FrameBlock(UseUmbracast, UmbracastPass, kBlock); },
        [] { return FrameBlock(UseBaseline, BaselinePass, kBlock); });
}

// SwapBuffers against SDL_GL_SwapWindow on the same window and context.
void BM_SwapPairedRatio(benchmark::State& state)
{
    constexpr int kBlock = 20;
    UseUmbracast();
    HDC dc = g_window->m_hDC;
    SDL_Window* window = UmbracastSdlWindow();
    PairBlocks(
        state,
        [dc] {
            const double start = NowSeconds();
            for (int i = 0; i < kBlock; ++i)
                SwapBuffers(dc);
            return (NowSeconds() - start) / kBlock;
        },
        [window] {
            const double start = NowSeconds();
            for (int i = 0; i < kBlock; ++i)
                SDL_GL_SwapWindow(window);
            return (NowSeconds() - start) / kBlock;
        });
}

void BM_PeekMessageEmpty(benchmark::State& state)
{
    UseUmbracast();
    MSG msg;
    long messages = 0;
    for (auto _ : state) {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            ++messages;
            if (msg.message != WM_QUIT)
                DispatchMessageA(&msg);
        }
    }
    state.counters["messages"] = static_cast<double>(messages);
}

// What PeekMessageA stands on: one SDL pump and a look at SDL's queue.
void BM_SdlPollEventEmpty(benchmark::State& state)
{
    UseUmbracast();
    SDL_Event event;
    long events = 0;
    for (auto _ : state)
        events += SDL_PollEvent(&event);
    state.counters["messages"] = static_cast<double>(events);
}

// As the demo's loop calls it: one call per frame, so never less than a
// millisecond after the previous one. Each call is timed alone (manual time);
// the wait between calls is not timed.
template <typename Call>
void TimeSpacedCalls(benchmark::State& state, Call call)
{
    const double kSpacing = 0.0011;
    double last = NowSeconds();
    for (auto _ : state) {
        while (NowSeconds() - last < kSpacing) {
        }
        const double start = NowSeconds();
        call();
        last = NowSeconds();
        state.SetIterationTime(last - start);
    }
}

void BM_PeekMessageOncePerFrame(benchmark::State& state)
{
    UseUmbracast();
    MSG msg;
    TimeSpacedCalls(state, [&msg] {
        if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE) && msg.message != WM_QUIT)
            DispatchMessageA(&msg);
    });
}

void BM_SdlPollEventOncePerFrame(benchmark::State& state)
{
    UseUmbracast();
    SDL_Event event;
    TimeSpacedCalls(state, [&event] { SDL_PollEvent(&event); });
}

void BM_SwapBuffers(benchmark::State& state)
{
    if (!UseUmbracast()) {
        state.SkipWithError("wglMakeCurrent on the demo's context failed");
        return;
    }
    HDC dc = g_window->m_hDC;
    long refused = 0;
    for (auto _ : state)
        refused += SwapBuffers(dc) ? 0 : 1;
    state.counters["refused"] = static_cast<double>(refused);
}

// The same window and context as BM_SwapBuffers, presented by SDL itself.
void BM_SdlGlSwapWindow(benchmark::State& state)
{
    SDL_Window* window = UmbracastSdlWindow();
    if (!window) {
        state.SkipWithError("no SDL window behind the demo's current context");
        return;
    }
    for (auto _ : state)
        SDL_GL_SwapWindow(window);
}

BENCHMARK(BM_FrameUmbracast)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameBaseline)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameEmpty)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FramePairedRatio)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwapPairedRatio)->Iterations(40)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeekMessageEmpty)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SdlPollEventEmpty)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_PeekMessageOncePerFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SdlPollEventOncePerFrame)->Iterations(300)->UseManualTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SwapBuffers)->UseRealTime()->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SdlGlSwapWindow)->UseRealTime()->Unit(benchmark::kNanosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::string error;
    if (!OpenBothScenes(&error)) {
        std::fprintf(stderr, "frame_bench: %s\n", error.c_str());
        return 1;
    }
    UseUmbracast();
    for (int i = 0; i < kWarmUpPasses; ++i)
        UmbracastPass();
    UseBaseline();
    for (int i = 0; i < kWarmUpPasses; ++i)
        BaselinePass();
    std::string same;
    if (!ScenesDrawTheSame(&same)) {
        std::fprintf(stderr, "frame_bench: the baseline does not draw what the demo draws: %s\n", same.c_str());
        return 1;
    }
    benchmark::AddCustomContext("same frame", same);
    benchmark::AddCustomContext("scenes", DescribeScenes());
    const char* threads = std::getenv("LP_NUM_THREADS");
    benchmark::AddCustomContext("LP_NUM_THREADS", threads ? threads : "Mesa's default (one per core)");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
