// The explorer's views on its real window, drawn from states its keys make:
// the same pixels as the technique tool's views of frame 60 (through the
// shared pass views), and each held to the demo's own frame as DrawFrame
// draws it, so that a fault in a shared view shows here too. A light at or
// below the cube's top still draws a frame with its floor.
#include "explorer.h"

#include "app.h"
#include "glwindow.h"
#include "passviews.h"
#include "scene.h"
#include "technique_views.h"
#include "test_seam.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// The legend's colours, as the technique page gives them.
const unsigned kStencilLegend[3] = {0x404040, 0x56B4E9, 0xE69F00};

unsigned Rgb(const Image& image, int x, int y)
{
    const unsigned char* p = image.At(x, y);
    return (p[0] << 16) | (p[1] << 8) | p[2];
}

int Brightness(const Image& image, int x, int y)
{
    const unsigned char* p = image.At(x, y);
    return p[0] + p[1] + p[2];
}

class ExplorerView : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartExplorer(GetModuleHandleA(nullptr))) << g_window->ErrorText();
        m_width = g_window->m_width;
        m_height = g_window->m_height;
        // The demo's frame 60, read inside its swap.
        StepToFrame(kTechniqueFrame);
        SeamSetBeforeSwap([this](HDC) { m_demo = ReadBuffers(m_width, m_height); });
        DrawFrame();
        SeamSetBeforeSwap(nullptr);
        ASSERT_EQ(static_cast<size_t>(m_width) * m_height, m_demo.m_stencil.size());
    }
    void TearDown() override { EndExplorer(); }

    Buffers View(const std::vector<UINT>& keys)
    {
        ExplorerState state;
        for (const UINT key : keys)
            state = PressKey(state, key);
        DrawView(state, m_width, m_height);
        Buffers view = ReadBuffers(m_width, m_height);
        g_window->Swap();
        return view;
    }

    int m_width = 0;
    int m_height = 0;
    Buffers m_demo;
};

// Each pass's colour buffer, the stencil map after it, the shadow pass without
// the stencil test and the faces per pixel: what the technique tool draws from.
TEST_F(ExplorerView, ShowsTheTechniqueToolsViewsOfFrame60)
{
    TechniqueViews views;
    DrawTechniqueViews(kTechniqueFrame, m_width, m_height, &views);
    const Buffers* afterPass = views.m_afterPass;

    for (int pass = 0; pass < kPasses; ++pass) {
        const UINT passKey = static_cast<UINT>('1' + pass);
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        EXPECT_TRUE(View({VK_HOME, passKey}).m_colour.m_rgb == afterPass[pass].m_colour.m_rgb);
        EXPECT_TRUE(View({VK_HOME, passKey, 'S'}).m_colour.m_rgb ==
                    StencilPicture(afterPass[pass].m_stencil, m_width, m_height, 1).m_rgb);
    }
    EXPECT_TRUE(View({VK_HOME, '3', 'T'}).m_colour.m_rgb == views.m_withoutStencil.m_rgb);
    EXPECT_TRUE(View({VK_HOME, 'F'}).m_colour.m_rgb == views.m_faces.m_rgb);
}

// The views against the demo's frame 60 itself, which no shared code draws.
TEST_F(ExplorerView, HoldsToTheDemosFrame)
{
    EXPECT_TRUE(View({VK_HOME}).m_colour.m_rgb == m_demo.m_colour.m_rgb) << "the whole frame";
    EXPECT_TRUE(View({VK_HOME}).m_stencil == m_demo.m_stencil);

    // The stencil map: on every pixel the legend's colour of the frame's stencil.
    const Image map = View({VK_HOME, 'S'}).m_colour;
    long wrong = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            wrong += Rgb(map, x, y) != kStencilLegend[std::min<int>(m_demo.m_stencil[y * m_width + x], 2)];
    EXPECT_EQ(0, wrong) << "stencil map pixels not in the frame's stencil's colour";

    // After mark nothing is drawn; after paint the floor without its shadow:
    // never darker than the frame, and lighter exactly on the shadow.
    const Image mark = View({VK_HOME, '1'}).m_colour;
    EXPECT_TRUE(std::all_of(mark.m_rgb.begin(), mark.m_rgb.end(), [](unsigned char c) { return c == 0; }));
    const Buffers paint = View({VK_HOME, '2'});
    const Buffers shadow = View({VK_HOME, '3'});
    const Buffers off = View({VK_HOME, '3', 'T'});
    long lighterOff = 0, halved = 0, shadowPixels = 0;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const int stencil = m_demo.m_stencil[y * m_width + x];
            const int painted = Brightness(paint.m_colour, x, y);
            const int real = Brightness(shadow.m_colour, x, y);
            const int without = Brightness(off.m_colour, x, y);
            if (stencil == 2) {
                ++shadowPixels;
                ASSERT_LT(real, painted) << x << ", " << y;
                // Darkened twice, under the flattened cube's two faces.
                halved += std::abs(2 * without - real) <= 6;
            } else {
                ASSERT_EQ(real, painted) << x << ", " << y;
            }
            lighterOff += without > real;
        }
    }
    EXPECT_GT(shadowPixels, 1000);
    EXPECT_EQ(0, lighterOff);
    EXPECT_GE(halved, shadowPixels * 9 / 10);

    // Faces per pixel: every pixel the frame darkened lies under faces of the
    // flattened cube, and only faces and the floor's edge have colours of their own.
    const Image faces = View({VK_HOME, 'F'}).m_colour;
    long darkenedWithoutFaces = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            darkenedWithoutFaces += m_demo.m_stencil[y * m_width + x] == 2 && Rgb(faces, x, y) == 0x404040;
    EXPECT_EQ(0, darkenedWithoutFaces);
}

// A light moved down to just above the floor, through the cube's height: at
// every height a frame with the floor in it, never black, and the scene's own
// shadow back when the light is.
TEST_F(ExplorerView, LowLightsStillDrawTheFloor)
{
    ExplorerState state = PressKey(ExplorerState(), VK_HOME);
    const Image floorOnly = View({VK_HOME, '2'}).m_colour;
    long floorPixels = 0;
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            floorPixels += m_demo.m_stencil[y * m_width + x] != 0;
    for (int step = 1; step <= 31; ++step) {
        state = PressKey(state, VK_NEXT);
        if (state.m_light[1] % 100 != 0 && state.m_light[1] != kLightLowest)
            continue;
        SCOPED_TRACE("light y " + std::to_string(state.m_light[1] / 100.0));
        DrawView(state, m_width, m_height);
        const Buffers view = ReadBuffers(m_width, m_height);
        g_window->Swap();
        long lit = 0;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                lit += m_demo.m_stencil[y * m_width + x] != 0 && Brightness(view.m_colour, x, y) > 0;
        // Floor pixels that keep some light: the shadow darkens, never blacks out.
        EXPECT_EQ(floorPixels, lit);
        EXPECT_TRUE(view.m_colour.m_rgb != floorOnly.m_rgb);
    }
    EXPECT_EQ(kLightLowest, state.m_light[1]);
    for (int step = 0; step < 30; ++step)
        state = PressKey(state, VK_PRIOR);
    DrawView(state, m_width, m_height);
    EXPECT_TRUE(ReadBuffers(m_width, m_height).m_colour.m_rgb == m_demo.m_colour.m_rgb);
}

} // namespace
