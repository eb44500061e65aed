// Fork and exec with the few guarantees the program tests need (see the header).
#include "child_process.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Starts a program with fork and exec, polls it without blocking, and kills it if it is still
// running at destruction. A positive m_pid marks a child not yet reaped: Start sets it, and
// Running clears it once waitpid has collected the status. The destructor signals the negated pid,
// which reaches the whole process group.
ChildProcess::~ChildProcess()
{
    if (m_pid > 0) {
        kill(-m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool quiet,
                         const std::string& outputFile)
{
    m_pid = fork();
    if (m_pid < 0)
        return false;
    if (m_pid == 0) {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const std::string& entry : env) {
            if (entry.find('=') == std::string::npos)
                unsetenv(entry.c_str());
            else
                putenv(const_cast<char*>(entry.c_str()));
        }
        const int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        const int output =
            outputFile.empty() ? (quiet ? devnull : -1) : open(outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (output >= 0) {
            dup2(output, 1);
            dup2(output, 2);
        }
        std::vector<char*> args;
        for (const std::string& arg : argv)
            args.push_back(const_cast<char*>(arg.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // Set in parent and child alike, so the group exists whichever runs first; the destructor's
    // kill depends on it.
    setpgid(m_pid, m_pid);
    return true;
}

bool ChildProcess::Running()
{
    if (m_pid <= 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) != m_pid)
        return true;
    m_pid = -1;
    // Signal 9 gives -1009, clear of exit codes 0 to 255.
    m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1000 - WTERMSIG(status);
    return false;
}
