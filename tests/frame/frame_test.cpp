// DrawFrame on the real window object: colour, depth and stencil of GL_BACK read
// inside SwapBuffers, against reference frames the test draws itself from the
// same steps without the shadow (also over stale buffers) and against the
// shadow's outline the test casts itself; the GL state a frame hands on; the
// spin angle; and frames drawn when the texture files are missing or broken.
#include "app.h"
#include "demo_camera.h"
#include "glwindow.h"
#include "scene.h"
#include "test_seam.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#ifdef _WIN32
// <windows.h> still defines the 16-bit pointer words as nothing.
#undef far
#undef near
#endif

namespace {

const int kWidth = 640;
const int kHeight = 480;

struct FrameImage {
    std::vector<std::uint8_t> rgba;
    std::vector<float> depth;
    std::vector<std::uint8_t> stencil;

    const std::uint8_t* Pixel(int x, int y) const { return &rgba[(y * kWidth + x) * 4]; }
    float Depth(int x, int y) const { return depth[y * kWidth + x]; }
    int Stencil(int x, int y) const { return stencil[y * kWidth + x]; }
};

FrameImage ReadBack()
{
    FrameImage image;
    image.rgba.resize(kWidth * kHeight * 4);
    image.depth.resize(kWidth * kHeight);
    image.stencil.resize(kWidth * kHeight);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    glReadPixels(0, 0, kWidth, kHeight, GL_DEPTH_COMPONENT, GL_FLOAT, image.depth.data());
    glReadPixels(0, 0, kWidth, kHeight, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, image.stencil.data());
    return image;
}

// One real DrawFrame, read back just before its swap presents it.
FrameImage CaptureDrawFrame()
{
    FrameImage image;
    bool swapped = false;
    SeamSetBeforeSwap([&](HDC) {
        image = ReadBack();
        swapped = true;
    });
    DrawFrame();
    SeamSetBeforeSwap(nullptr);
    EXPECT_TRUE(swapped) << "DrawFrame did not end with a swap";
    return image;
}

struct ReferenceSteps {
    bool floor;
    bool cube;
    bool textured;
};

// The frame's own steps minus the shadow pass, drawn by the test and read back
// without a swap: what each pixel would be if no shadow had been cast.
FrameImage DrawReference(float angle, ReferenceSteps steps)
{
    if (!steps.textured)
        glDisable(GL_TEXTURE_2D);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0, 3, 10, 0, 0, 0, 0, 1, 0);
    if (steps.floor) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDepthMask(GL_FALSE);
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
        glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        DrawFloor(0, 0, 0);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glStencilFunc(GL_EQUAL, 1, 0xFFFFFFFFu);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        DrawFloor(0, 0, 0);
    }
    glDisable(GL_STENCIL_TEST);
    if (steps.cube) {
        glPushMatrix();
        glRotatef(angle, 0, 1, 0);
        DrawCube(0, 2, 0);
        glPopMatrix();
    }
    FrameImage image = ReadBack();
    glEnable(GL_TEXTURE_2D);
    return image;
}

// Collects pixel mismatches and reports the first few with the total.
class PixelFaults {
public:
    explicit PixelFaults(std::string what) : m_what(std::move(what)) {}
    ~PixelFaults()
    {
        if (m_count > 0)
            ADD_FAILURE() << m_what << ": " << m_count << " pixels wrong, first:" << m_first;
    }
    void Add(int x, int y, const std::string& text)
    {
        if (++m_count <= 5)
            m_first += "\n  (" + std::to_string(x) + ", " + std::to_string(y) + ") " + text;
    }

private:
    std::string m_what;
    std::string m_first;
    int m_count = 0;
};

std::string Rgb(const std::uint8_t* p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ")";
}

bool SameRgb(const std::uint8_t* a, const std::uint8_t* b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// A point in window coordinates (pixels, origin bottom left).
struct Point2 {
    double x, y;
};

// Counter-clockwise convex hull (monotone chain).
std::vector<Point2> ConvexHull(std::vector<Point2> points)
{
    std::sort(points.begin(), points.end(),
              [](const Point2& a, const Point2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    const auto turn = [](const Point2& o, const Point2& a, const Point2& b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<Point2> hull(2 * points.size());
    std::size_t k = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0)
            --k;
        hull[k++] = points[i];
    }
    for (std::size_t i = points.size() - 1, lower = k + 1; i > 0; --i) {
        while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i - 1]) <= 0)
            --k;
        hull[k++] = points[i - 1];
    }
    hull.resize(k - 1);
    return hull;
}

// How far p lies inside a counter-clockwise convex polygon, in pixels: the
// distance to the nearest edge line, negative outside (then at least that far out).
double InsideBy(const std::vector<Point2>& polygon, Point2 p)
{
    double nearest = 1e300;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Point2& a = polygon[i];
        const Point2& b = polygon[(i + 1) % polygon.size()];
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        nearest = std::min(nearest, cross / std::hypot(b.x - a.x, b.y - a.y));
    }
    return nearest;
}

Point2 OnScreen(double x, double y, double z)
{
    const DemoWindowPoint p = DemoCameraToWindow(x, y, z);
    EXPECT_TRUE(p.inFront) << "(" << x << ", " << y << ", " << z << ") lies behind the eye";
    return {p.x, p.y};
}

// The floor's outline on screen: its corners (+-5, 0, +-7).
std::vector<Point2> FloorOutline()
{
    return ConvexHull({OnScreen(-5, 0, -7), OnScreen(5, 0, -7), OnScreen(5, 0, 7), OnScreen(-5, 0, 7)});
}

// The shadow's outline on screen, worked out here alone: the cube of edge 2
// around (0, 2, 0) turned by the angle about +y, each corner cast from the point
// light (2, 3.1, 2) along its ray onto y = 0, then through the camera. All
// corners lie below the light, so the cast of the convex cube is the convex hull
// of its cast corners. Far corners' casts lie beyond the far clip distance; the
// part cut off there is off the floor, where no shadow shows anyway.
std::vector<Point2> ShadowOutline(double angleDegrees)
{
    const double lx = 2, ly = static_cast<double>(3.1f), lz = 2;
    const double a = angleDegrees * 3.14159265358979323846 / 180;
    std::vector<Point2> cast;
    for (int corner = 0; corner < 8; ++corner) {
        const double cx = (corner & 1) ? 1 : -1, cy = (corner & 2) ? 3 : 1, cz = (corner & 4) ? 1 : -1;
        const double x = std::cos(a) * cx + std::sin(a) * cz, z = -std::sin(a) * cx + std::cos(a) * cz;
        const double t = ly / (ly - cy); // light + t * (corner - light) reaches y = 0
        cast.push_back(OnScreen(lx + t * (x - lx), 0, lz + t * (z - lz)));
    }
    return ConvexHull(cast);
}

class FrameTest : public testing::Test {
protected:
    void SetUp() override
    {
        SeamReset();
        ASSERT_TRUE(g_window->Create("Tovik's Umbracast", kWidth, kHeight, 32, false, false, GetModuleHandleA(nullptr),
                                     WndProc))
            << g_window->ErrorText();
        InitScene();
    }
    void TearDown() override { SeamReset(); }
};

// Each pixel against the references: the cube where it stands, half the lit
// floor under the shadow, the lit floor elsewhere, the clear colour off the floor.
void ExpectShadowedFrame(const FrameImage& frame, float drawnAngle)
{
    const FrameImage reference = DrawReference(drawnAngle, {true, true, true});
    const FrameImage cubeOnly = DrawReference(drawnAngle, {false, true, true});

    PixelFaults stencilFaults("stencil: 0 off the floor, 1 on it, 2 under the shadow");
    PixelFaults cubeFaults("the lit cube over floor, shadow and background");
    PixelFaults halfFaults("shadowed floor: half the unshadowed colour, within 1");
    PixelFaults floorFaults("unshadowed floor: the lit, textured colour");
    PixelFaults backgroundFaults("off the floor: the clear colour, even where the shadow falls");
    int shadowed = 0, cubeOverBackground = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int stencil = frame.Stencil(x, y);
            const bool onFloor = reference.Stencil(x, y) == 1;
            const bool underCube = cubeOnly.Depth(x, y) < 1.0f;
            const std::uint8_t* got = frame.Pixel(x, y);
            const std::uint8_t* want = reference.Pixel(x, y);
            if (onFloor ? (stencil != 1 && stencil != 2) : stencil != 0)
                stencilFaults.Add(x, y, "got " + std::to_string(stencil) + (onFloor ? " on the floor" : " off it"));
            if (underCube) {
                if (!SameRgb(got, want))
                    cubeFaults.Add(x, y, "expected " + Rgb(want) + ", got " + Rgb(got));
                if (!onFloor && (want[0] | want[1] | want[2]) != 0)
                    ++cubeOverBackground;
            } else if (stencil == 2) {
                ++shadowed;
                for (int c = 0; c < 3; ++c) {
                    if (std::abs(2 * got[c] - want[c]) > 2) {
                        halfFaults.Add(x, y, "unshadowed " + Rgb(want) + ", got " + Rgb(got));
                        break;
                    }
                }
            } else if (stencil == 1) {
                if (!SameRgb(got, want))
                    floorFaults.Add(x, y, "expected " + Rgb(want) + ", got " + Rgb(got));
            } else if ((got[0] | got[1] | got[2]) != 0) {
                backgroundFaults.Add(x, y, "expected (0, 0, 0), got " + Rgb(got));
            }
        }
    }
    EXPECT_GT(shadowed, 1000) << "too little visible shadow for the check to mean anything";
    EXPECT_GT(cubeOverBackground, 100) << "the lit cube must show over the background too";
}

// What a frame of another size or coverage can leave in every pixel: a colour,
// the nearest depth and a stencil value of 1 or 2. The clear values the frame
// relies on are put back.
void LeaveStaleBuffers(GLint stencil)
{
    glClearColor(0.4f, 0.7f, 0.2f, 1.0f);
    glClearDepth(0.0);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClearStencil(0);
}

TEST_F(FrameTest, ShadowDarkensFloorOnceInsideTheFloorAndUnderTheCube)
{
    struct Case {
        float start;
        float drawn;
        GLint staleStencil; // 0: nothing stale before the frame
    };
    float before360 = 0;
    for (int i = 0; i < 449; ++i)
        before360 = NextAngle(before360);
    // The first frame, two angles on the way, the wrap from 359.99908 to 0;
    // the later ones over buffers that still hold what something else drew.
    const Case cases[] = {{0, 0.8f, 0}, {44.8f, 45.6f, 1}, {199.2f, 200.0f, 2}, {NextAngle(before360), 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "g_angle " << c.start << " before the frame, stale stencil "
                                        << c.staleStencil);
        if (c.staleStencil != 0)
            LeaveStaleBuffers(c.staleStencil);
        g_angle = c.start;
        const FrameImage frame = CaptureDrawFrame();
        EXPECT_EQ(c.drawn, g_angle) << "angle the frame advanced to";
        ExpectShadowedFrame(frame, c.drawn);
    }
}

// The stencil against outlines the test works out itself: 2 inside both the
// floor and the cast of the turned cube, 1 on the rest of the floor, 0 off it,
// where the cast shadow beyond the floor's edge leaves the clear colour. Pixels
// whose centre lies within a pixel of an outline are not judged. The angles give
// differently shaped shadows (a quarter turn maps the cube onto itself).
TEST_F(FrameTest, ShadowFallsWhereTheLightCastsItAndStopsAtTheFloorEdge)
{
    const double kEdgeTolerance = 1.0;
    const std::vector<Point2> floor = FloorOutline();
    const float drawnAngles[] = {0.8f, 24.0f, 48.0f, 70.4f, 160.8f, 300.0f};
    for (float drawn : drawnAngles) {
        g_angle = drawn - 0.8f;
        const FrameImage frame = CaptureDrawFrame();
        SCOPED_TRACE(testing::Message() << "cube drawn at " << g_angle << " degrees");
        const std::vector<Point2> shadow = ShadowOutline(g_angle);
        const FrameImage cubeOnly = DrawReference(g_angle, {false, true, true});

        PixelFaults stencilFaults("stencil against the cast outline and the floor's outline");
        PixelFaults beyondFaults("shadow cast beyond the floor's edge: the clear colour");
        int shadowed = 0, beyondEdge = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Point2 centre = {x + 0.5, y + 0.5};
                const double onFloor = InsideBy(floor, centre), inShadow = InsideBy(shadow, centre);
                if (std::fabs(onFloor) <= kEdgeTolerance || std::fabs(inShadow) <= kEdgeTolerance)
                    continue;
                const int want = onFloor < 0 ? 0 : inShadow > 0 ? 2 : 1;
                if (frame.Stencil(x, y) != want)
                    stencilFaults.Add(
                        x, y, "expected " + std::to_string(want) + ", got " + std::to_string(frame.Stencil(x, y)));
                shadowed += want == 2;
                if (onFloor < 0 && inShadow > 0 && cubeOnly.Depth(x, y) == 1.0f) {
                    ++beyondEdge;
                    const std::uint8_t* got = frame.Pixel(x, y);
                    if ((got[0] | got[1] | got[2]) != 0)
                        beyondFaults.Add(x, y, "got " + Rgb(got));
                }
            }
        }
        EXPECT_GT(shadowed, 1000) << "too little shadow inside the outline to judge";
        EXPECT_GT(beyondEdge, 100) << "too little of the cast falls beyond the floor's edge in view";
    }
}

TEST_F(FrameTest, FrameHandsOnTheStateTheNextFrameExpects)
{
    DrawFrame();

    GLboolean colourMask[4] = {GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE}, depthMask = GL_FALSE;
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(colourMask[i]) << "colour write mask[" << i << "]: the next clear must reach the colour";
    EXPECT_TRUE(depthMask) << "depth write mask: the next clear must reach the depth";

    struct Enable {
        GLenum cap;
        const char* name;
        bool on;
    };
    const Enable enables[] = {
        {GL_STENCIL_TEST, "GL_STENCIL_TEST", false},
        {GL_DEPTH_TEST, "GL_DEPTH_TEST", true},
        {GL_LIGHTING, "GL_LIGHTING", true},
        {GL_TEXTURE_2D, "GL_TEXTURE_2D", true},
        {GL_BLEND, "GL_BLEND", false},
    };
    for (const Enable& e : enables)
        EXPECT_EQ(e.on, static_cast<bool>(glIsEnabled(e.cap))) << e.name;

    struct Value {
        GLenum name;
        const char* text;
        GLint expected;
    };
    const Value values[] = {
        {GL_STENCIL_FUNC, "GL_STENCIL_FUNC", GL_EQUAL},
        {GL_STENCIL_REF, "GL_STENCIL_REF", 1},
        {GL_STENCIL_FAIL, "GL_STENCIL_FAIL", GL_KEEP},
        {GL_STENCIL_PASS_DEPTH_FAIL, "GL_STENCIL_PASS_DEPTH_FAIL", GL_KEEP},
        {GL_STENCIL_PASS_DEPTH_PASS, "GL_STENCIL_PASS_DEPTH_PASS", GL_INCR},
        {GL_STENCIL_CLEAR_VALUE, "GL_STENCIL_CLEAR_VALUE", 0},
        {GL_MATRIX_MODE, "GL_MATRIX_MODE", GL_MODELVIEW},
        {GL_MODELVIEW_STACK_DEPTH, "GL_MODELVIEW_STACK_DEPTH", 1},
    };
    for (const Value& v : values) {
        GLint got = -1;
        glGetIntegerv(v.name, &got);
        EXPECT_EQ(v.expected, got) << v.text;
    }
    GLint valueMask = 0, writeMask = 0, stencilBits = 0;
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &writeMask);
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    const GLuint stencilMax = (1u << stencilBits) - 1;
    EXPECT_EQ(stencilMax, static_cast<GLuint>(valueMask) & stencilMax) << "stencil value mask";
    EXPECT_EQ(stencilMax, static_cast<GLuint>(writeMask) & stencilMax) << "stencil write mask";

    GLfloat view[16], modelview[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0, 3, 10, 0, 0, 0, 0, 1, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    glPopMatrix();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(view[i], modelview[i]) << "model-view[" << i << "]: the view matrix alone";

    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    const GLfloat shadowColour[4] = {0, 0, 0, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(shadowColour[i], colour[i]) << "current colour[" << i << "]";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << "a GL call of the frame was refused";
}

// Draws 0.8 first; 450 steps reach 359.99908, the next gives 0, and the same
// 451 angles come round again.
TEST(SpinAngle, AdvancesBy0Point8AndWrapsToZeroAfter451Frames)
{
    std::vector<float> cycle;
    float angle = 0;
    for (int frame = 1; frame <= 451; ++frame) {
        angle = NextAngle(angle);
        cycle.push_back(angle);
    }
    EXPECT_EQ(0.8f, cycle[0]) << "first frame";
    EXPECT_NEAR(359.99908f, cycle[449], 1e-4f) << "frame 450";
    EXPECT_LT(cycle[449], 360.0f) << "frame 450";
    EXPECT_EQ(0.0f, cycle[450]) << "frame 451";
    for (int frame = 452; frame <= 451 * 3; ++frame) {
        angle = NextAngle(angle);
        ASSERT_EQ(cycle[(frame - 1) % 451], angle) << "frame " << frame;
        ASSERT_LT(angle, 360.0f) << "frame " << frame;
    }
}

TEST(SpinAngle, ReachingOrPassing360StartsAgainAtZero)
{
    struct Case {
        float angle, next;
    };
    const Case cases[] = {{359.2f, 0}, {359.3f, 0}, {360.0f, 0}, {500.0f, 0}, {358.0f, 358.8f}, {0, 0.8f}};
    for (const Case& c : cases)
        EXPECT_EQ(c.next, NextAngle(c.angle)) << "NextAngle(" << c.angle << ")";
}

// A scratch working directory with the given texture files, for one InitScene.
class TextureFolder {
public:
    explicit TextureFolder(const std::function<void(const std::filesystem::path&)>& fill)
    {
        m_previous = std::filesystem::current_path();
        m_folder = std::filesystem::temp_directory_path() / ("umbracast-frame-" + std::to_string(::getpid()));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        fill(m_folder);
        std::filesystem::current_path(m_folder);
    }
    ~TextureFolder()
    {
        std::filesystem::current_path(m_previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

private:
    std::filesystem::path m_previous;
    std::filesystem::path m_folder;
};

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Without usable images both surfaces draw in their lit colour alone: the frame
// equals the same frame drawn with texturing off, shadow included.
TEST_F(FrameTest, MissingOrBrokenTexturesStillDrawTheFrameUntextured)
{
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> fill;
    };
    const Case cases[] = {
        {"no files", [](const std::filesystem::path&) {}},
        {"empty files",
         [](const std::filesystem::path& d) {
             WriteFile(d / "marble.bmp", "");
             WriteFile(d / "cubetexture.bmp", "");
         }},
        {"not bitmaps",
         [](const std::filesystem::path& d) {
             WriteFile(d / "marble.bmp", "MB this is no bitmap at all, only some text to read");
             WriteFile(d / "cubetexture.bmp", std::string(4096, '\xff'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TextureFolder folder(c.fill);
            InitScene();
        }
        g_angle = 0;
        const FrameImage frame = CaptureDrawFrame();

        // The shadow pass is texture-free already; compare the rest untextured.
        const FrameImage untextured = DrawReference(g_angle, {true, true, false});
        const FrameImage cubeOnly = DrawReference(g_angle, {false, true, false});
        PixelFaults faults("frame against the untextured reference");
        int floorPixels = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const std::uint8_t* got = frame.Pixel(x, y);
                const std::uint8_t* want = untextured.Pixel(x, y);
                const bool darkened = frame.Stencil(x, y) == 2 && cubeOnly.Depth(x, y) == 1.0f;
                bool same = true;
                for (int k = 0; k < 3; ++k)
                    same = same && std::abs((darkened ? 2 : 1) * got[k] - want[k]) <= (darkened ? 2 : 0);
                if (!same)
                    faults.Add(x, y, "expected " + Rgb(want) + (darkened ? " halved" : "") + ", got " + Rgb(got));
                if (frame.Stencil(x, y) == 1 && (got[0] | got[1] | got[2]) != 0)
                    ++floorPixels;
            }
        }
        EXPECT_GT(floorPixels, 10000) << "the lit floor did not show";
    }
}

} // namespace
