// Ours against a baseline in short blocks taken back to back, for benchmarks
// on a shared, noisy machine. Header only; needs Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

inline double NowSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One pair per iteration, the order swapped every pair, so that a slow spell
// of the machine lands on both halves of a pair. Each block gives seconds per
// operation; reports the median over the pairs of baseline/ours (a speed
// ratio: above 1 means ours is faster) and of the difference ours − baseline
// in ns.
template <typename Ours, typename Baseline>
void PairBlocks(benchmark::State& state, Ours ours, Baseline baseline)
{
    std::vector<double> ratios, differences;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        if (oursFirst) {
            a = ours();
            b = baseline();
        } else {
            b = baseline();
            a = ours();
        }
        ratios.push_back(b / a);
        differences.push_back((a - b) * 1e9);
        oursFirst = !oursFirst;
    }
    state.counters["ratio"] = Median(ratios);
    state.counters["ours_minus_baseline_ns"] = Median(differences);
    state.counters["pairs"] = static_cast<double>(ratios.size());
}
