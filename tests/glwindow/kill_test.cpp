// Teardown: every step runs even after an earlier one failed, the text left is
// that of the last failing step, and a second Kill changes nothing.
#include "window_fixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

struct KillCase {
    std::vector<const char*> failingCalls;
    const char* text;
    int windowsLeft;
    int contextsLeft;
    int classesLeft;
};

std::string Describe(const KillCase& c)
{
    std::string result = "failing:";
    for (const char* call : c.failingCalls)
        result += std::string(" ") + call;
    return result;
}

} // namespace

TEST_F(WindowTest, KillCarriesOnAfterEachFailureAndKeepsTheLastFailingStepsText)
{
    // A window that survives its destruction keeps the class registered, so the
    // unregistration then fails for real and has the last word.
    const KillCase cases[] = {
        {{"wglMakeCurrent"}, "Release Of DC And RC Failed", 0, 0, 0},
        {{"wglDeleteContext"}, "Release Rendering Context Failed", 0, 1, 0},
        {{"ReleaseDC"}, "Release Device Context Failed", 0, 0, 0},
        {{"DestroyWindow"}, "Could Not Unregister Class", 1, 0, 1},
        {{"UnregisterClassA"}, "Could Not Unregister Class", 0, 0, 1},
        {{"wglMakeCurrent", "ReleaseDC"}, "Release Device Context Failed", 0, 0, 0},
        {{"wglDeleteContext", "wglMakeCurrent"}, "Release Rendering Context Failed", 0, 1, 0},
        {{"ReleaseDC", "UnregisterClassA"}, "Could Not Unregister Class", 0, 0, 1},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        ResetPlatform();
        GLContextWindow window;
        ASSERT_TRUE(OpenWindow(window, "kill", 320, 200)) << window.ErrorText();
        HINSTANCE instance = window.m_hInstance;
        for (const char* call : c.failingCalls)
            SeamFailCall(call);

        window.Kill();
        EXPECT_STREQ(c.text, window.ErrorText());
        EXPECT_EQ(nullptr, window.m_hRC);
        EXPECT_EQ(nullptr, window.m_hDC);
        EXPECT_EQ(nullptr, window.m_hWnd);
        EXPECT_EQ(c.classesLeft ? nullptr : instance, window.m_hInstance);
        SeamLiveObjects live = SeamLive();
        EXPECT_EQ(c.windowsLeft, live.windows);
        EXPECT_EQ(c.contextsLeft, live.contexts);
        EXPECT_EQ(c.classesLeft, live.classes);
    }
}

TEST_F(WindowTest, KillWithoutFailuresLeavesTheTextAsItWas)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "kill", 320, 200)) << window.ErrorText();
    std::strcpy(window.m_errorText, "earlier");
    window.Kill();
    EXPECT_STREQ("earlier", window.ErrorText());
    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(0, live.windows + live.dcs + live.contexts + live.classes) << "something outlived Kill";
}

// A second Kill finds nothing left to give back: it hands no released handle
// to the platform, does not unregister the class again and so reports nothing,
// and keeps the instance that SetFullscreen hands on.
TEST_F(WindowTest, SecondKillChangesNothingAndReportsNothing)
{
    GLContextWindow window;
    ASSERT_TRUE(OpenWindow(window, "kill", 320, 200)) << window.ErrorText();
    HINSTANCE instance = window.m_hInstance;
    window.Kill();
    ASSERT_STREQ("", window.ErrorText());

    window.Kill();
    EXPECT_STREQ("", window.ErrorText()) << "the second Kill reported a failure";
    EXPECT_EQ(instance, window.m_hInstance);
    EXPECT_EQ(nullptr, window.m_hDC);
    EXPECT_EQ(nullptr, window.m_hWnd);
    EXPECT_EQ(nullptr, window.m_hRC);
    SeamLiveObjects live = SeamLive();
    EXPECT_EQ(0, live.windows + live.dcs + live.contexts + live.classes);
}
