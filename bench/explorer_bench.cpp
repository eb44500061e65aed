// The explorer at its default view (the spin running, the whole frame, the
// scene's light) against the demo's own loop pass, side by side on the same
// window and context: the explorer's loop turn (PeekMessageA, its view, Swap)
// and the demo's (PeekMessageA, DrawFrame with its Swap). Before timing, both
// draw frame 60 and must leave the same pixels. Wall-clock: llvmpipe renders
// on threads of its own.
#include "app.h"
#include "explorer.h"
#include "glwindow.h"
#include "paired.h"
#include "passviews.h"
#include "test_seam.h"

#include <GL/gl.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

const int kWarmUpFrames = 60;

bool g_started = false;

bool Start()
{
    if (g_started)
        return true;
    if (!StartExplorer(GetModuleHandleA(nullptr)))
        return false;
    g_started = true;
    return true;
}

// One turn of the demo's loop on the explorer's window.
bool DemoPass()
{
    MSG msg;
    if (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT)
            DispatchMessageA(&msg);
        return false;
    }
    DrawFrame();
    return true;
}

// One turn of the explorer's loop; true when it drew a frame.
bool ExplorerPass()
{
    MSG msg;
    const int before = CurrentExplorerState().m_frame;
    StepExplorer(false, &msg);
    return CurrentExplorerState().m_frame != before;
}

double Block(bool (*pass)(), int frames)
{
    int drawn = 0;
    const double start = NowSeconds();
    while (drawn < frames)
        drawn += pass() ? 1 : 0;
    return (NowSeconds() - start) / frames;
}

// Frames a second of one loop, after its warm-up.
void BM_Frame(benchmark::State& state, bool (*pass)())
{
    Block(pass, kWarmUpFrames);
    long frames = 0;
    for (auto _ : state)
        frames += pass() ? 1 : 0;
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

// Demo over explorer, in paired 12-frame blocks: 1 when the explorer draws at
// the demo's rate, below 1 when it is slower.
void BM_ExplorerPairedRatio(benchmark::State& state)
{
    constexpr int kBlock = 12;
    PairBlocks(
        state, [] { return Block(ExplorerPass, kBlock); }, [] { return Block(DemoPass, kBlock); });
}

// Frame 60 from both loops, read inside the swap: the explorer must not win
// by drawing less.
bool SameFrame()
{
    const int width = g_window->m_width;
    const int height = g_window->m_height;
    Buffers demo, explorer;
    SeamSetBeforeSwap([&](HDC) { demo = ReadBuffers(width, height); });
    StepToFrame(kTechniqueFrame);
    DrawFrame();
    SeamSetBeforeSwap([&](HDC) { explorer = ReadBuffers(width, height); });
    ExplorerState state = PressKey(ExplorerState(), VK_HOME);
    state.m_running = true;
    DrawView(state, width, height);
    g_window->Swap();
    SeamSetBeforeSwap(nullptr);
    return !demo.m_colour.m_rgb.empty() && demo.m_colour.m_rgb == explorer.m_colour.m_rgb &&
           demo.m_stencil == explorer.m_stencil;
}

} // namespace

BENCHMARK_CAPTURE(BM_Frame, Demo, DemoPass)->UseRealTime();
BENCHMARK_CAPTURE(BM_Frame, Explorer, ExplorerPass)->UseRealTime();
BENCHMARK(BM_ExplorerPairedRatio)->Iterations(40)->UseRealTime();

int main(int argc, char** argv)
{
    if (!Start()) {
        std::fprintf(stderr, "explorer_bench: %s\n", g_window->ErrorText());
        return 1;
    }
    if (!SameFrame()) {
        std::fprintf(stderr, "explorer_bench: the explorer's frame 60 is not the demo's\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    EndExplorer();
    return 0;
}
