// Start-up: spawn to the return of the first SDL_GL_SwapWindow, for umbracast and
// the SDL2 baseline program, both timed by the same preloaded shim, which ends
// them there. Needs a display and the textures; kills only its own children.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

const int kTimeoutMs = 30000;

std::int64_t NowNs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

std::vector<std::string> ChildEnvironment(int fd)
{
    std::vector<std::string> env;
    std::string preload = UMBRACAST_BENCH_SHIM;
    for (char** at = environ; *at; ++at) {
        if (std::strncmp(*at, "LD_PRELOAD=", 11) == 0)
            preload += std::string(":") + (*at + 11);
        else if (std::strncmp(*at, "UMBRACAST_BENCH_SWAP_FD=", 24) != 0)
            env.push_back(*at);
    }
    env.push_back("LD_PRELOAD=" + preload);
    env.push_back("UMBRACAST_BENCH_SWAP_FD=" + std::to_string(fd));
    return env;
}

// Seconds from spawn to the first swap, or a negative value with *error set.
double LaunchOnce(const char* program, std::string* error)
{
    int fds[2];
    if (pipe(fds) != 0) {
        *error = "pipe failed";
        return -1;
    }
    fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env = ChildEnvironment(fds[1]);
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program), nullptr};

    pid_t pid = 0;
    const std::int64_t start = NowNs();
    const int spawned = posix_spawn(&pid, program, nullptr, nullptr, argv, envp.data());
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        *error = std::string("cannot start ") + program;
        return -1;
    }

    std::int64_t swapped = 0;
    pollfd readable = {fds[0], POLLIN, 0};
    const bool ready = poll(&readable, 1, kTimeoutMs) == 1;
    const bool got = ready && read(fds[0], &swapped, sizeof swapped) == static_cast<ssize_t>(sizeof swapped);
    close(fds[0]);
    if (!got)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!got) {
        *error = std::string(program) + " presented no frame (exit status " + std::to_string(status) + ")";
        return -1;
    }
    return static_cast<double>(swapped - start) / 1e9;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Each iteration starts both programs back to back, the order swapped every
// time, so a slow spell of the machine lands on both. The iteration's time is
// umbracast's; the counters give both medians and the median of the ratios.
void BM_StartupPaired(benchmark::State& state)
{
    std::vector<double> ours, baseline, ratios;
    bool oursFirst = true;
    for (auto _ : state) {
        std::string error;
        double a = 0, b = 0;
        if (oursFirst) {
            a = LaunchOnce(UMBRACAST_BENCH_DEMO, &error);
            b = a < 0 ? a : LaunchOnce(UMBRACAST_BENCH_BASELINE, &error);
        } else {
            b = LaunchOnce(UMBRACAST_BENCH_BASELINE, &error);
            a = b < 0 ? b : LaunchOnce(UMBRACAST_BENCH_DEMO, &error);
        }
        if (a < 0 || b < 0) {
            state.SkipWithError(error.c_str());
            break;
        }
        state.SetIterationTime(a);
        ours.push_back(a);
        baseline.push_back(b);
        ratios.push_back(a / b);
        oursFirst = !oursFirst;
    }
    state.counters["umbracast_ms"] = Median(ours) * 1e3;
    state.counters["baseline_ms"] = Median(baseline) * 1e3;
    state.counters["ratio"] = Median(ratios);
}

BENCHMARK(BM_StartupPaired)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
