// ChildProcess on the real Win32 API: CreateProcessA inside a job object that
// kills the program when the test's handle to it closes, so a test that dies
// takes the program along. Exit codes are the program's own; Windows has no
// signals, so no -1000 - n values occur here.
#include "child_process.h"

#include <windows.h>

#include <cstring>

namespace {

// One argument quoted the way the C runtime splits a command line.
std::string Quoted(const std::string& arg)
{
    std::string result = "\"";
    size_t backslashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are special only in front of a quote. There they are doubled and one more
        // escapes the quote, so one backslash and a quote become three backslashes and a quote.
        // Before other characters they are copied unchanged.
        result.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        result += c;
    }
    // Trailing backslashes would otherwise escape the closing quote: an argument ending in one is
    // written with two.
    result.append(backslashes * 2, '\\');
    return result + "\"";
}

// The current environment with "NAME=value" entries added or replaced and
// bare "NAME" entries removed.
std::string Environment(const std::vector<std::string>& extra)
{
    std::string block;
    char* current = GetEnvironmentStringsA();
    for (const char* entry = current; entry && *entry; entry += std::strlen(entry) + 1) {
        // The search starts at the second character because Windows keeps entries such as
        // "=C:=C:\dir", whose name begins with an equals sign; here the name is "=C:".
        std::string name(entry, std::strcspn(entry + 1, "=") + 1);
        bool replaced = false;
        for (const std::string& added : extra) {
            std::string addedName = added.substr(0, added.find('='));
            // Windows variable names ignore case, so "Path" must replace "PATH" and not stand
            // beside it.
            replaced = replaced || _stricmp(addedName.c_str(), name.c_str()) == 0;
        }
        if (!replaced)
            block.append(entry).push_back('\0');
    }
    if (current)
        FreeEnvironmentStringsA(current);
    for (const std::string& added : extra) {
        if (added.find('=') != std::string::npos)
            block.append(added).push_back('\0');
    }
    // An extra null after the last entry's own ends the block.
    block.push_back('\0');
    return block;
}

} // namespace

// m_process is still set only if Running has not seen the program end. Closing the job afterwards
// also ends any processes the program left in it.
ChildProcess::~ChildProcess()
{
    if (m_process) {
        TerminateProcess(m_process, 1);
        WaitForSingleObject(m_process, 5000);
        CloseHandle(m_process);
    }
    if (m_job)
        CloseHandle(m_job);
}

bool ChildProcess::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool quiet,
                         const std::string& outputFile)
{
    if (argv.empty() || m_process)
        return false;
    std::string commandLine;
    for (const std::string& arg : argv)
        commandLine += (commandLine.empty() ? "" : " ") + Quoted(arg);
    std::string environment = Environment(env);

    // Handles are inheritable, as the child can use them as standard streams only if they pass
    // through CreateProcessA.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileA("NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    HANDLE output = outputFile.empty() ? INVALID_HANDLE_VALUE
                                       : CreateFileA(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                     CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nul;
    startup.hStdOutput = output != INVALID_HANDLE_VALUE ? output : quiet ? nul : GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = output != INVALID_HANDLE_VALUE ? output : quiet ? nul : GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION process = {};
    // Started suspended so that it joins the job before running any code; a process it spawned
    // earlier would be outside the job.
    BOOL started = CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED, &environment[0],
                                  nullptr, &startup, &process);
    // The child holds its own copies by now, so the parent's can go whether or not the start
    // succeeded.
    if (nul != INVALID_HANDLE_VALUE)
        CloseHandle(nul);
    if (output != INVALID_HANDLE_VALUE)
        CloseHandle(output);
    if (!started)
        return false;

    m_job = CreateJobObjectA(nullptr, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (m_job) {
        SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
        AssignProcessToJobObject(m_job, process.hProcess);
    }
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);
    m_process = process.hProcess;
    m_pid = pid_t(process.dwProcessId);
    return true;
}

// The first call after the program ends stores its code and closes the handle; later calls return
// false at once and leave m_exitCode for WaitMilliseconds to return. The job stays open until
// destruction.
bool ChildProcess::Running()
{
    if (!m_process)
        return false;
    if (WaitForSingleObject(m_process, 0) == WAIT_TIMEOUT)
        return true;
    DWORD code = 0;
    GetExitCodeProcess(m_process, &code);
    m_exitCode = int(code);
    CloseHandle(m_process);
    m_process = nullptr;
    m_pid = -1;
    return false;
}
