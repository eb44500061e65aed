// A program started by a test: in its own process group, killed by the kernel
// should the test die first, and killed and reaped whatever way the test leaves.
// On Windows (child_process_win32.cpp) a job object that dies with the test
// stands for the process group.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class ChildProcess {
public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // Runs argv (searched on PATH) with extra "NAME=value" environment entries
    // (a bare "NAME" removes that variable); quiet sends its output to
    // /dev/null, an output file takes both stdout and stderr instead.
    // Standard input is always /dev/null.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {}, bool quiet = false,
               const std::string& outputFile = "");
    pid_t Pid() const { return m_pid; }
    bool Running();
    // The exit code; -1 when it did not end in time, -1000 - n after signal n.
    int Wait(int seconds);
    int WaitMilliseconds(int milliseconds);

private:
    pid_t m_pid = -1;
    int m_exitCode = -1;
#ifdef _WIN32
    void* m_process = nullptr;
    void* m_job = nullptr;
#endif
};
