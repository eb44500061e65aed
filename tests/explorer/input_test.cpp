// The explorer driven by real input through the window system (XTest on a
// private X server, SendInput on Windows): keys and a drag reach its state
// through its own window procedure, the views they choose are the same pixels
// as the shared pass views the technique tool draws from, and the caption the
// window system shows carries the light's warning exactly while the light is
// at or below the cube's highest point.
#include <gtest/gtest.h>

#include "explorer.h"

#include "app.h"
#include "glwindow.h"
#include "input_inject.h"
#include "passviews.h"
#include "scene.h"
#include "technique_views.h"
#include "test_seam.h"

#include <functional>
#include <string>
#include <vector>

namespace {

const DWORD kPatienceMs = 10000;
const char kWarning[] = "light at or below the cube's top";

bool SameState(const ExplorerState& a, const ExplorerState& b)
{
    return a.m_frame == b.m_frame && a.m_running == b.m_running && a.m_lastPass == b.m_lastPass &&
           a.m_map == b.m_map && a.m_shadowStencilTest == b.m_shadowStencilTest && a.m_light[0] == b.m_light[0] &&
           a.m_light[1] == b.m_light[1] && a.m_light[2] == b.m_light[2] && a.m_refused == b.m_refused;
}

class ExplorerInput : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(PrepareInputDesktop());
        ASSERT_TRUE(StartExplorer(GetModuleHandleA(nullptr))) << g_window->ErrorText();
        m_width = g_window->m_width;
        m_height = g_window->m_height;
        SetForegroundWindow(g_window->m_hWnd);
        SetFocus(g_window->m_hWnd);
        // Every presented frame, with the state it was drawn from.
        SeamSetBeforeSwap([this](HDC) {
            m_shown = ReadBuffers(m_width, m_height);
            m_shownState = CurrentExplorerState();
        });
        // Paused, so that the frame shown is the one asked for.
        ASSERT_TRUE(Press({VK_SPACE}));
    }
    void TearDown() override
    {
        SeamSetBeforeSwap(nullptr);
        EndExplorer();
    }

    bool PumpUntil(const std::function<bool()>& done)
    {
        const ULONGLONG start = GetTickCount64();
        MSG msg;
        while (!done()) {
            if (!StepExplorer(false, &msg) || GetTickCount64() - start > kPatienceMs)
                return false;
            Sleep(1);
        }
        return true;
    }

    // The keys pressed and let go one after the other, until a frame drawn
    // from the state they lead to has been presented.
    bool Press(const std::vector<UINT>& keys)
    {
        ExplorerState wanted = CurrentExplorerState();
        for (const UINT key : keys) {
            if (!InjectKey(key, true) || !InjectKey(key, false))
                return false;
            wanted = PressKey(wanted, key);
        }
        FlushInjected();
        return PumpUntil([&] { return SameState(wanted, CurrentExplorerState()) && SameState(wanted, m_shownState); });
    }

    int m_width = 0;
    int m_height = 0;
    Buffers m_shown;
    ExplorerState m_shownState;
};

TEST_F(ExplorerInput, KeysShowTheTechniqueToolsViews)
{
    TechniqueViews views;
    DrawTechniqueViews(kTechniqueFrame, m_width, m_height, &views);
    const Buffers* afterPass = views.m_afterPass;
    const Image& withoutStencil = views.m_withoutStencil;

    struct Case {
        const char* name;
        std::vector<UINT> keys;
        const Image& expected;
    };
    const Image stencilAfterShadow = StencilPicture(afterPass[2].m_stencil, m_width, m_height, 1);
    const Image stencilAfterMark = StencilPicture(afterPass[0].m_stencil, m_width, m_height, 1);
    const Case cases[] = {
        {"the 60th frame", {VK_HOME}, afterPass[3].m_colour},
        {"after mark", {'1'}, afterPass[0].m_colour},
        {"after paint", {'2'}, afterPass[1].m_colour},
        {"after shadow", {'3'}, afterPass[2].m_colour},
        {"its stencil map", {'S'}, stencilAfterShadow},
        {"the stencil map after mark", {'1'}, stencilAfterMark},
        {"the shadow without the stencil test", {'S', '3', 'T'}, withoutStencil},
        {"the whole frame again", {'T', '4'}, afterPass[3].m_colour},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Press(c.keys));
        EXPECT_EQ(kTechniqueFrame, m_shownState.m_frame);
        EXPECT_TRUE(m_shown.m_colour.m_rgb == c.expected.m_rgb);
    }
}

// A drag with the left button turns the cube a step each two pixels, the
// window's own caption saying which frame it stopped at.
TEST_F(ExplorerInput, DragTurnsTheCube)
{
    ASSERT_TRUE(Press({VK_HOME}));
    POINT origin = {0, 0};
    ASSERT_TRUE(ClientToScreen(g_window->m_hWnd, &origin));
    ASSERT_TRUE(InjectMouseMove(origin.x + 100, origin.y + 200));
    ASSERT_TRUE(InjectButton(0, true));
    for (int x = 110; x <= 140; x += 10)
        ASSERT_TRUE(InjectMouseMove(origin.x + x, origin.y + 210));
    ASSERT_TRUE(InjectButton(0, false));
    FlushInjected();
    ASSERT_TRUE(PumpUntil([&] { return m_shownState.m_frame == kTechniqueFrame + 20; }))
        << "frame " << m_shownState.m_frame;
    StepToFrame(kTechniqueFrame + 20);
    Buffers afterPass[kPasses];
    DrawPasses(m_width, m_height, afterPass);
    RestoreFrameState();
    EXPECT_TRUE(m_shown.m_colour.m_rgb == afterPass[3].m_colour.m_rgb);
    EXPECT_TRUE(PumpUntil([] { return WindowSystemShowsCaption(Caption(CurrentExplorerState()).c_str()); }));
    EXPECT_NE(std::string::npos, Caption(CurrentExplorerState()).find("frame 80 (64.0 deg), paused"));
}

// Page Down from the scene's light (y 3.1) to the floor and a step past it:
// the caption in the window system warns from y 3.0 down, not above it, and
// the step onto the floor is refused with a line that says so.
TEST_F(ExplorerInput, LightWarningExactlyAtOrBelowTheCubesTop)
{
    for (int step = 1; step <= 31; ++step) {
        ASSERT_TRUE(Press({VK_NEXT})) << "step " << step;
        const ExplorerState& state = CurrentExplorerState();
        float light[4];
        LightPosition(state, light);
        SCOPED_TRACE("light y " + std::to_string(light[1]));
        const std::string caption = Caption(state);
        ASSERT_TRUE(PumpUntil([&] { return WindowSystemShowsCaption(caption.c_str()); })) << caption;
        char text[1024] = "";
        GetWindowTextA(g_window->m_hWnd, text, sizeof text);
        // The cube: edge 2 around y = 2, turning about the vertical axis.
        const bool atOrBelowTop = light[1] <= 3.0f;
        EXPECT_EQ(atOrBelowTop, std::string(text).find(kWarning) != std::string::npos) << text;
        EXPECT_EQ(step == 31, std::string(text).find("stays above the floor: not moved") != std::string::npos)
            << text;
        EXPECT_GT(light[1], 0.0f);
    }
}

} // namespace
