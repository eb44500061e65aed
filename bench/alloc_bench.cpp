// Heap allocations in 1,000 loop passes of the demo and of the SDL2 baseline,
// counted by this binary's malloc hook and attributed by call stack; the count
// made by code in this binary is ours. Timing is not the point here.
#include "alloc_hook.h"
#include "gl_scenes.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const int kPasses = 1000;
const int kWarmUpPasses = 60;

void CountPasses(benchmark::State& state, bool (*use)(), bool (*pass)(), const char* name)
{
    if (!use()) {
        state.SkipWithError("could not make the context current");
        return;
    }
    for (int i = 0; i < kWarmUpPasses; ++i)
        pass();
    AllocationTally tally = {0, 0, 0};
    long frames = 0;
    for (auto _ : state) {
        StartCountingAllocations();
        for (int i = 0; i < kPasses; ++i)
            frames += pass() ? 1 : 0;
        tally = StopCountingAllocations();
    }
    state.counters["passes"] = kPasses;
    state.counters["frames"] = static_cast<double>(frames);
    state.counters["allocs"] = static_cast<double>(tally.m_total);
    state.counters["allocs_ours"] = static_cast<double>(tally.m_inExecutable);
    state.counters["allocs_unattributed"] = static_cast<double>(tally.m_unresolved);
    std::fprintf(stderr, "%s: %ld allocations in %d passes (%ld frames), %ld by this binary's code\n", name,
                 tally.m_total, kPasses, frames, tally.m_inExecutable);
    PrintAllocationCallers(stderr);
}

void BM_AllocationsUmbracast(benchmark::State& state)
{
    CountPasses(state, UseUmbracast, UmbracastPass, "umbracast");
}

void BM_AllocationsBaseline(benchmark::State& state)
{
    CountPasses(state, UseBaseline, BaselinePass, "baseline");
}

BENCHMARK(BM_AllocationsUmbracast)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AllocationsBaseline)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// The hook must see an allocation that this binary's own code asks for, or a
// count of zero for our code would prove nothing.
__attribute__((noinline)) bool AttributionWorks()
{
    StartCountingAllocations();
    void* block = std::malloc(64);
    benchmark::DoNotOptimize(block);
    std::string* text = new std::string(100, 'x');
    benchmark::DoNotOptimize(text);
    const AllocationTally tally = StopCountingAllocations();
    delete text;
    std::free(block);
    return tally.m_inExecutable >= 2 && tally.m_unresolved == 0;
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PrepareAllocationCounting();
    if (!AttributionWorks()) {
        std::fprintf(stderr, "alloc_bench: the malloc hook does not see this binary's allocations\n");
        return 1;
    }
    std::string error;
    if (!OpenBothScenes(&error)) {
        std::fprintf(stderr, "alloc_bench: %s\n", error.c_str());
        return 1;
    }
    benchmark::AddCustomContext("scenes", DescribeScenes());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
