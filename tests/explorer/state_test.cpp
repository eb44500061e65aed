// The explorer's state: what keys and drags do, the frames of one turn, the
// light's limits and its warning, and the shadow matrix every reachable light
// gives. No window.
#include "explorer.h"

#include "app.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const char kWarning[] = "light at or below the cube's top";
const char kRefusedFloor[] = "the light stays above the floor: not moved";

ExplorerState Press(ExplorerState state, const std::vector<UINT>& keys)
{
    for (const UINT key : keys)
        state = PressKey(state, key);
    return state;
}

bool Has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

TEST(ExplorerState, KeysChooseWhatIsShown)
{
    struct Case {
        const char* name;
        std::vector<UINT> keys;
        int frame;
        bool running;
        int lastPass;
        ExplorerMap map;
        bool stencilTest;
    };
    const Case cases[] = {
        {"start", {}, 1, true, 3, kMapNone, true},
        {"pause", {VK_SPACE}, 1, false, 3, kMapNone, true},
        {"pause and resume", {VK_SPACE, VK_SPACE}, 1, true, 3, kMapNone, true},
        {"step on pauses", {'N', 'N'}, 3, false, 3, kMapNone, true},
        {"step back from the first frame: the turn's last", {'B'}, kTurnFrames, false, 3, kMapNone, true},
        {"step on from the last frame: the first", {'B', 'N'}, 1, false, 3, kMapNone, true},
        {"the technique's frame", {'N', VK_HOME}, kTechniqueFrame, false, 3, kMapNone, true},
        {"each pass", {'1'}, 1, true, 0, kMapNone, true},
        {"after the shadow", {'1', '3'}, 1, true, 2, kMapNone, true},
        {"stencil map on and off", {'S', 'S'}, 1, true, 3, kMapNone, true},
        {"faces replace the stencil map", {'S', 'F'}, 1, true, 3, kMapFaces, true},
        {"stencil test off", {'T', '3'}, 1, true, 2, kMapNone, false},
        {"reset", {VK_HOME, '2', 'S', 'T', VK_LEFT, 'R'}, 1, true, 3, kMapNone, true},
        {"keys without a meaning", {'Q', VK_F1, '0', '5'}, 1, true, 3, kMapNone, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ExplorerState state = Press(ExplorerState(), c.keys);
        EXPECT_EQ(c.frame, state.m_frame);
        EXPECT_EQ(c.running, state.m_running);
        EXPECT_EQ(c.lastPass, state.m_lastPass);
        EXPECT_EQ(c.map, state.m_map);
        EXPECT_EQ(c.stencilTest, state.m_shadowStencilTest);
        EXPECT_FALSE(state.m_quit);
        EXPECT_EQ(kLightStart[1], state.m_light[1]);
    }
    EXPECT_TRUE(PressKey(ExplorerState(), VK_ESCAPE).m_quit);
}

// The frames are the demo's: frame n at the angle the demo's n-th frame has,
// running on as the demo does, one turn of kTurnFrames frames.
TEST(ExplorerState, FramesFollowTheDemosSpin)
{
    ExplorerState state;
    float demoAngle = 0.0f; // g_angle before the demo's frame
    for (int frame = 1; frame <= 2 * kTurnFrames + 3; ++frame) {
        ASSERT_EQ(demoAngle, AngleBefore(state)) << "frame " << frame;
        demoAngle = NextAngle(demoAngle);
        ASSERT_EQ(demoAngle, FrameAngle(state)) << "frame " << frame;
        state = Advance(state);
    }
    EXPECT_EQ(0.0f, AngleBefore(Press(ExplorerState(), {'B', 'N'})));
    // Paused, a drawn frame moves nothing.
    const ExplorerState paused = Press(ExplorerState(), {VK_HOME});
    EXPECT_EQ(kTechniqueFrame, Advance(paused).m_frame);
    EXPECT_NEAR(48.0f, FrameAngle(paused), 1e-3f);
}

TEST(ExplorerState, DragTurnsTheCubeAStepEachTwoPixels)
{
    struct Case {
        int pixels;
        int frame;
    };
    const Case cases[] = {{0, 60}, {1, 60}, {2, 61}, {7, 63}, {-1, 60}, {-4, 58}, {-118, 1}, {-120, kTurnFrames}};
    for (const Case& c : cases) {
        const ExplorerState state = Drag(Press(ExplorerState(), {VK_HOME, VK_SPACE}), c.pixels);
        EXPECT_EQ(c.frame, state.m_frame) << c.pixels << " pixels";
        EXPECT_FALSE(state.m_running) << c.pixels << " pixels";
    }
}

// Down from the start to the floor and back up: the warning exactly while the
// light is at or below the cube's top (y 3), the move onto the floor refused
// and said so, and every light on the way a finite shadow matrix that lays
// points onto the floor.
TEST(ExplorerState, LightDownToTheFloorWarnsBelowTheCubesTopAndStopsAboveTheFloor)
{
    ExplorerState state;
    std::vector<ExplorerState> path = {state};
    for (int i = 0; i < 40; ++i)
        path.push_back(state = PressKey(state, VK_NEXT));
    for (int i = 0; i < 3; ++i)
        path.push_back(state = PressKey(state, VK_PRIOR));

    int refused = 0;
    for (size_t i = 0; i < path.size(); ++i) {
        const ExplorerState& s = path[i];
        float light[4];
        LightPosition(s, light);
        SCOPED_TRACE("light y " + std::to_string(light[1]));
        ASSERT_GT(light[1], 0.0f);
        // Worked out from the cube itself, not from the explorer's constant:
        // edge 2 around y = 2, turning about the vertical axis.
        const bool atOrBelowTop = light[1] <= 2.0f + 1.0f;
        EXPECT_EQ(atOrBelowTop, LightTooLow(s));
        EXPECT_EQ(atOrBelowTop, Has(Caption(s), kWarning)) << Caption(s);
        if (Has(s.m_refused, "floor")) {
            ++refused;
            EXPECT_EQ(path[i - 1].m_light[1], s.m_light[1]);
            EXPECT_TRUE(Has(Caption(s), kRefusedFloor)) << Caption(s);
        }

        GLfloat matrix[16];
        MakeShadowMatrix(matrix, light, g_floorPlane);
        for (const GLfloat value : matrix)
            ASSERT_TRUE(std::isfinite(value));
        // A point of the floor's grid stays where it is, up to its w.
        const GLfloat point[4] = {3.0f, 0.0f, -4.0f, 1.0f};
        GLfloat out[4] = {0, 0, 0, 0};
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                out[row] += matrix[column * 4 + row] * point[column];
        ASSERT_NE(0.0f, out[3]);
        EXPECT_FLOAT_EQ(3.0f, out[0] / out[3]);
        EXPECT_FLOAT_EQ(0.0f, out[1] / out[3]);
    }
    // From 3.1 in steps of 0.1 the lowest is 0.1: the 31st step down is the
    // first refused, and so is every one after it.
    EXPECT_EQ(40 - 30, refused);
    EXPECT_EQ(kLightLowest + 3 * kLightHeightStep, state.m_light[1]);
    EXPECT_TRUE(state.m_refused.empty());
}

TEST(ExplorerState, LightSidewaysStopsFarOutAndSaysSo)
{
    ExplorerState state;
    for (int i = 0; i < 100; ++i)
        state = PressKey(state, VK_RIGHT);
    EXPECT_EQ(kLightFarthestSide, state.m_light[0]);
    EXPECT_TRUE(Has(Caption(state), "no farther out: not moved")) << Caption(state);
    state = PressKey(state, VK_UP);
    EXPECT_EQ(kLightStart[2] - kLightSideStep, state.m_light[2]);
    EXPECT_FALSE(Has(Caption(state), "not moved")) << Caption(state);
    // A key that means nothing leaves the last refusal standing; any other clears it.
    state = PressKey(state, VK_RIGHT);
    EXPECT_FALSE(PressKey(state, 'Q').m_refused.empty());
    EXPECT_TRUE(PressKey(state, VK_SPACE).m_refused.empty());
}

TEST(ExplorerState, CaptionSaysWhatIsShownAndCarriesTheKeys)
{
    const std::string start = Caption(ExplorerState());
    EXPECT_TRUE(Has(start, "running, whole frame, light (2.00, 3.10, 2.00)")) << start;
    EXPECT_TRUE(Has(start, kLegend)) << start;
    EXPECT_FALSE(Has(start, kWarning)) << start;
    const std::string paused = Caption(Press(ExplorerState(), {VK_HOME, '3', 'S', 'T'}));
    EXPECT_TRUE(Has(paused, "frame 60 (48.0 deg), paused, after shadow, stencil map, shadow without stencil test"))
        << paused;
}

} // namespace
