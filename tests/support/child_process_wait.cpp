// Waiting for a ChildProcess, the same on every platform: polls Running(),
// which reaps the program and keeps its exit code.
#include "child_process.h"

#include <chrono>
#include <thread>

int ChildProcess::WaitMilliseconds(int milliseconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (Running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return Running() ? -1 : m_exitCode;
}

int ChildProcess::Wait(int seconds)
{
    return WaitMilliseconds(seconds * 1000);
}
