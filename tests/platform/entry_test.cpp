// The entry point: main hands WinMain the module handle, no previous
// instance, SW_SHOWDEFAULT and the arguments as one line, and WinMain's
// result becomes the exit code. Runs the probe program as a child process.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

TEST(Entry, WinMainGetsTheCommandLineAndItsResultIsTheExitCode)
{
    const struct {
        const char* arguments;
        const char* line;
    } cases[] = {
        {"", ""},
        {" one two", "one two"},
        {" 'with space' x", "\"with space\" x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("arguments:") + c.arguments);
        std::string command = std::string(UMBRACAST_ENTRY_PROBE) + c.arguments;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(nullptr, pipe);
        char output[512] = {};
        size_t length = fread(output, 1, sizeof output - 1, pipe);
        int status = pclose(pipe);
        std::string expected = "instance=module previous=null show=10 line=[" + std::string(c.line) + "]\n";
        EXPECT_EQ(expected, std::string(output, length));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(40 + int(std::string(c.line).size() % 10), WEXITSTATUS(status)) << "WinMain's result was lost";
    }
}
