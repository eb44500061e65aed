// Floor and cube as GL receives them, captured in feedback mode: every quad's
// corners with their texture coordinates and normals, the winding, the order of
// the quads, the materials, and that drawing leaves the caller's state alone.
#include "gl_context.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Checks drawing code by running it twice in feedback mode, lit along the positive axes and then
// along the negative ones. Capture parses GL's float stream into polygons, and CaptureQuads pairs
// the two runs vertex by vertex, undoing the projection and subtracting the colours to get
// normals. It then groups whole quads or triangle pairs into SentQuads, which ExpectQuad compares
// with the expected corners. The last two tests skip feedback and query GL state directly. All of
// this needs the current context that the fixture opens before a test body runs.
struct Corner {
    float x, y, z; // world position
    float s, t;
    float nx, ny, nz; // recovered from the lit colour
    float alpha;
};

typedef std::vector<Corner> Quad;

// Screen = (x + z/4, y + z/2), depth = z: no face of the floor or the cube is
// seen edge-on, and everything within ±16 units stays inside the clip volume.
const GLfloat kProjection[16] = {
    1 / 32.f, 0, 0, 0, 0, 1 / 32.f, 0, 0, 0.25f / 32.f, 0.5f / 32.f, 1 / 32.f, 0, 0, 0, 0, 1,
};
// With kProjection scaling by 1/32 and a half-width of 32 pixels, one screen unit is one pixel and
// the origin lands on pixel 32. ToCorner relies on both facts.
const int kViewport = 64;

// ScreenX and ScreenY repeat the shear in the third column of kProjection. Change them together
// with that matrix and with ToCorner, or areas and recovered positions stop agreeing.
float ScreenX(float x, float, float z)
{
    return x + z / 4;
}
float ScreenY(float, float y, float z)
{
    return y + z / 2;
}

// Lights 0, 1, 2 shine from sign·x, sign·y, sign·z in red, green and blue alone,
// with no ambient or specular, so each colour channel is max(0, sign·n) times
// the material's diffuse colour (1 for both surfaces).
void SetAxisLights(float sign)
{
    // GL transforms a light position by the model-view matrix current at the glLightfv call, so
    // the identity keeps the three directions on the world axes.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat black[4] = {0, 0, 0, 1};
    // GL's default scene ambient of 0.2 would spoil the subtraction in ToCorner: a facing surface
    // would clamp from 1.2 to 1 in one run and read 0.2 in the other, giving 0.8 instead of 1.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, black);
    for (int i = 0; i < 3; ++i) {
        GLfloat colour[4] = {0, 0, 0, 1};
        colour[i] = 1;
        // The fourth component stays 0, which makes the light directional, so the colour depends
        // on the normal and not on where the vertex is.
        GLfloat direction[4] = {0, 0, 0, 0};
        direction[i] = sign;
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT0 + i, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, black);
        glLightfv(GL_LIGHT0 + i, GL_POSITION, direction);
        glEnable(GL_LIGHT0 + i);
    }
    glEnable(GL_LIGHTING);
}

// Mirrors the order GL writes for GL_3D_COLOR_TEXTURE in RGBA mode: window position, colour,
// texture coordinates, 11 floats in total. Capture copies raw floats into it and takes its stride
// from its size, so fields cannot be reordered or added.
struct FeedbackVertex {
    float wx, wy, wz, r, g, b, a, s, t, p, q;
};
typedef std::vector<FeedbackVertex> Polygon;

// Runs draw once with the given light sign and returns the polygons in the order they were sent.
// The projection is set here and the model-view matrix is left at identity, so draw's coordinates
// are world coordinates.
std::vector<Polygon> Capture(const std::function<void()>& draw, float lightSign)
{
    SetAxisLights(lightSign);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(kProjection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glViewport(0, 0, kViewport, kViewport);

    static GLfloat buffer[1 << 16];
    // GL requires the buffer to be set before feedback mode is entered. The floor needs at most
    // 280 triangles of 35 floats, 9800 in all, well under the 65536 available.
    glFeedbackBuffer(1 << 16, GL_3D_COLOR_TEXTURE, buffer);
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode returns the number of floats written, or a negative number if the
    // buffer overflowed. In that case the loop does not run, and the empty result fails the
    // callers' quad count.
    const GLint count = glRenderMode(GL_RENDER);
    std::vector<Polygon> polygons;
    const int kFloats = sizeof(FeedbackVertex) / sizeof(float);
    for (GLint i = 0; i < count;) {
        // Stops at the first token that is not a polygon, because the length of the record, and so
        // the start of the next one, is not known here.
        if (buffer[i] != GL_POLYGON_TOKEN) {
            ADD_FAILURE() << "unexpected feedback token " << buffer[i];
            break;
        }
        const int n = static_cast<int>(buffer[i + 1]);
        Polygon polygon;
        for (int k = 0; k < n; ++k) {
            FeedbackVertex v;
            std::memcpy(&v, &buffer[i + 2 + k * kFloats], sizeof v);
            polygon.push_back(v);
        }
        polygons.push_back(polygon);
        // Skips the token, the vertex count and the vertices: 46 floats for a quad, 35 for a
        // triangle.
        i += 2 + n * kFloats;
    }
    return polygons;
}

// Inverts the projection and viewport, then merges the two lightings. The world point (1, 3, 1)
// arrives as window (33.25, 35.5, 0.515625). Depth gives z = 0.03125 * 32 = 1, then x = 33.25 - 32
// - 0.25 = 1 and y = 35.5 - 32 - 0.5 = 3.
Corner ToCorner(const FeedbackVertex& plus, const FeedbackVertex& minus)
{
    Corner c;
    // z comes first because x and y can only be freed of the shear once it is known.
    c.z = (2 * plus.wz - 1) * 32;
    c.x = (plus.wx - kViewport / 2) - c.z / 4;
    c.y = (plus.wy - kViewport / 2) - c.z / 2;
    c.s = plus.s;
    c.t = plus.t;
    // Each run clamps negative light to 0, so one run alone loses the sign. max(0, n) - max(0, -n)
    // is n itself: for n = -1 the channels read 0 and 1, giving -1.
    c.nx = plus.r - minus.r;
    c.ny = plus.g - minus.g;
    c.nz = plus.b - minus.b;
    c.alpha = plus.a;
    return c;
}

// Shoelace formula over the projected corners, with the last corner joined back to the first. The
// result is positive for counter-clockwise on screen and negative for clockwise. A floor tile of 1
// by 1 has area 0.5, since z counts half in ScreenY.
float SignedArea(const std::vector<Corner>& corners)
{
    float area = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const Corner& a = corners[i];
        const Corner& b = corners[(i + 1) % corners.size()];
        area += ScreenX(a.x, a.y, a.z) * ScreenY(b.x, b.y, b.z) - ScreenX(b.x, b.y, b.z) * ScreenY(a.x, a.y, a.z);
    }
    return area / 2;
}

// A quad reaches feedback whole or split into two triangles along a diagonal,
// as the implementation likes; each piece keeps the quad's winding, and the
// pieces together cover exactly the quad.
struct SentQuad {
    std::vector<std::vector<Corner>> pieces;
};

// Draws twice, so draw must send the same polygons in the same order both times; polygon i and
// vertex k of one run are matched with the same indices in the other.
std::vector<SentQuad> CaptureQuads(const std::function<void()>& draw)
{
    const std::vector<Polygon> plus = Capture(draw, 1);
    const std::vector<Polygon> minus = Capture(draw, -1);
    std::vector<SentQuad> quads;
    if (plus.size() != minus.size()) {
        ADD_FAILURE() << "the two captures differ in size";
        return quads;
    }
    for (size_t i = 0; i < plus.size(); ++i) {
        std::vector<Corner> piece;
        for (size_t k = 0; k < plus[i].size(); ++k)
            piece.push_back(ToCorner(plus[i][k], minus[i][k]));
        // A quad is finished by one four-cornered piece or by two pieces. A triangle therefore
        // joins the previous entry only if that holds a single triangle, so 280 triangles become
        // 140 quads. Reading pieces[0] works because a new entry receives its first piece straight
        // away.
        const bool quadComplete =
            quads.empty() || quads.back().pieces[0].size() == 4 || quads.back().pieces.size() == 2;
        if (piece.size() == 4 || quadComplete)
            quads.push_back(SentQuad());
        quads.back().pieces.push_back(piece);
    }
    return quads;
}

struct Expected {
    float x, y, z, s, t;
};

// The tolerance takes up the rounding of the trip through window coordinates and back.
bool Near(float a, float b)
{
    return std::fabs(a - b) < 1e-3f;
}

std::string Describe(const Corner& c)
{
    char text[160];
    std::snprintf(text, sizeof text, "(%g, %g, %g) st (%g, %g) n (%g, %g, %g)", c.x, c.y, c.z, c.s, c.t, c.nx, c.ny,
                  c.nz);
    return text;
}

// Corners as written (position with texture coordinate), one normal, one alpha.
void ExpectQuad(const SentQuad& got, const Expected (&expected)[4], const float (&normal)[3], float alpha,
                const std::string& where)
{
    SCOPED_TRACE(where);
    std::vector<Corner> expectedCorners;
    for (const Expected& e : expected)
        expectedCorners.push_back({e.x, e.y, e.z, e.s, e.t, normal[0], normal[1], normal[2], alpha});
    const float quadArea = SignedArea(expectedCorners);
    // Area alone would accept the same triangle sent twice, since two halves add up to the whole.
    // The corner that such a pair leaves out stays unseen and fails at the end.
    bool seen[4] = {false, false, false, false};
    float coveredArea = 0;
    for (const std::vector<Corner>& piece : got.pieces) {
        const float area = SignedArea(piece);
        // The sign is compared with that of the expected quad, not with a fixed one, because faces
        // turned away from the view are clockwise on screen: the cube's front has area 4, its back
        // -4. A piece with no area fails too.
        EXPECT_GT(area * quadArea, 0) << "winding reversed: expected area " << quadArea << ", piece has " << area;
        coveredArea += area;
        for (const Corner& c : piece) {
            int match = -1;
            for (int k = 0; k < 4; ++k) {
                const Corner& e = expectedCorners[k];
                // Normal and alpha are left out of the match so that a wrong one is reported as
                // such, not as an unknown corner.
                if (Near(c.x, e.x) && Near(c.y, e.y) && Near(c.z, e.z) && Near(c.s, e.s) && Near(c.t, e.t))
                    match = k;
            }
            if (match < 0) {
                ADD_FAILURE() << "corner " << Describe(c) << " is none of the expected " << Describe(expectedCorners[0])
                              << ", " << Describe(expectedCorners[1]) << ", " << Describe(expectedCorners[2]) << ", "
                              << Describe(expectedCorners[3]);
                // Without a match the index is -1 and must not reach seen or the checks below.
                continue;
            }
            seen[match] = true;
            EXPECT_TRUE(Near(c.nx, normal[0]) && Near(c.ny, normal[1]) && Near(c.nz, normal[2]))
                << "normal: expected (" << normal[0] << ", " << normal[1] << ", " << normal[2] << "), got "
                << Describe(c);
            EXPECT_NEAR(alpha, c.alpha, 1e-3f) << "material alpha";
        }
    }
    EXPECT_NEAR(quadArea, coveredArea, 1e-3f) << "the pieces do not cover the quad";
    for (int k = 0; k < 4; ++k)
        EXPECT_TRUE(seen[k]) << "corner " << Describe(expectedCorners[k]) << " never sent";
}

class GeometryTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenTestGLContext());
        // The state test at the end expects texturing to be still off after both draws, so it has
        // to start off.
        glDisable(GL_TEXTURE_2D);
    }
    // A fresh context per test: GL state must not leak from one case into the next.
    void TearDown() override { CloseTestGLContext(); }
};

// Checks a floor of 10 by 14 unit tiles around x and z at height y, in sending order.
void ExpectFloor(float x, float y, float z)
{
    const std::vector<SentQuad> quads = CaptureQuads([&] { DrawFloor(x, y, z); });
    // Fatal, because the loops below index quads up to 139.
    ASSERT_EQ(140u, quads.size()) << "quads sent by DrawFloor";
    const float up[3] = {0, 1, 0};
    // Column by column along +x, each column from z - 7 towards +z.
    for (int column = 0; column < 10; ++column) {
        for (int row = 0; row < 14; ++row) {
            const float u = x - 5 + column, v = z - 7 + row;
            const Expected corners[4] = {
                {u, y, v, 0, 0}, {u + 1, y, v, 1, 0}, {u + 1, y, v + 1, 1, 1}, {u, y, v + 1, 0, 1}};
            // Columns are the outer order, 14 quads apart: column 2, row 3 is quad 31.
            ExpectQuad(quads[column * 14 + row], corners, up, 0.6f,
                       "floor column " + std::to_string(column) + " row " + std::to_string(row));
            if (testing::Test::HasFailure())
                return; // one broken quad tells the story; 140 copies of it would not
        }
    }
}

TEST_F(GeometryTest, FloorSends140QuadsColumnByColumnWithTheWholeTextureOnEach)
{
    ExpectFloor(0, 0, 0);
}

// This floor spans x from -3 to 7 and z from -10 to 4, still inside the clip volume. A larger
// offset could let GL clip quads and change the corners that arrive.
TEST_F(GeometryTest, MovedFloorMovesEveryVertexAndKeepsOneHeight)
{
    ExpectFloor(2, 1.5f, -3);
}

// Corners run counter-clockwise seen from outside, so the first edge crossed with the second
// points along the normal. On the four side faces t grows with y, which keeps the image upright.
TEST_F(GeometryTest, CubeSendsSixFacesInOrderOutwardAndUpright)
{
    struct Face {
        const char* name;
        float normal[3];
        Expected corners[4];
    };
    const float x = 0, y = 2, z = 0;
    // clang-format off
    const Face faces[6] = {
        {"front", {0, 0, 1}, {{x - 1, y - 1, z + 1, 0, 0}, {x + 1, y - 1, z + 1, 1, 0}, {x + 1, y + 1, z + 1, 1, 1}, {x - 1, y + 1, z + 1, 0, 1}}},
        {"back", {0, 0, -1}, {{x + 1, y - 1, z - 1, 0, 0}, {x - 1, y - 1, z - 1, 1, 0}, {x - 1, y + 1, z - 1, 1, 1}, {x + 1, y + 1, z - 1, 0, 1}}},
        {"top", {0, 1, 0}, {{x - 1, y + 1, z + 1, 0, 0}, {x + 1, y + 1, z + 1, 1, 0}, {x + 1, y + 1, z - 1, 1, 1}, {x - 1, y + 1, z - 1, 0, 1}}},
        {"bottom", {0, -1, 0}, {{x - 1, y - 1, z - 1, 0, 0}, {x + 1, y - 1, z - 1, 1, 0}, {x + 1, y - 1, z + 1, 1, 1}, {x - 1, y - 1, z + 1, 0, 1}}},
        {"left", {-1, 0, 0}, {{x - 1, y - 1, z - 1, 0, 0}, {x - 1, y - 1, z + 1, 1, 0}, {x - 1, y + 1, z + 1, 1, 1}, {x - 1, y + 1, z - 1, 0, 1}}},
        {"right", {1, 0, 0}, {{x + 1, y - 1, z + 1, 0, 0}, {x + 1, y - 1, z - 1, 1, 0}, {x + 1, y + 1, z - 1, 1, 1}, {x + 1, y + 1, z + 1, 0, 1}}},
    };
    // clang-format on
    const std::vector<SentQuad> quads = CaptureQuads([&] { DrawCube(x, y, z); });
    // Fatal, so that the loop cannot index past the faces that arrived.
    ASSERT_EQ(6u, quads.size()) << "faces sent by DrawCube";
    for (int i = 0; i < 6; ++i)
        ExpectQuad(quads[i], faces[i].corners, faces[i].normal, 1.0f, faces[i].name);
}

TEST_F(GeometryTest, EachSurfaceSetsItsOwnMaterialAndTexture)
{
    // Two different names show which global each surface binds. Fixed-function GL accepts a name
    // that glGenTextures did not hand out, so no image has to be loaded.
    g_floorTexture = 7;
    g_cubeTexture = 9;
    struct Case {
        const char* name;
        std::function<void()> draw;
        GLfloat colour[4];
        GLfloat shininess;
        GLuint texture;
    };
    // The floor comes after the cube in every frame: it must not inherit 100.
    const Case cases[] = {
        {"cube", [] { DrawCube(0, 2, 0); }, {1, 1, 1, 1}, 100, 9},
        {"floor after cube", [] { DrawFloor(0, 0, 0); }, {1, 1, 1, 0.6f}, 128, 7},
        {"cube after floor", [] { DrawCube(0, 2, 0); }, {1, 1, 1, 1}, 100, 9},
    };
    // All cases share one context and run in order, so a value that one surface fails to set shows
    // up as the one left by the surface before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.draw();
        // Shininess starts outside GL's range of 0 to 128, so a query that writes nothing cannot
        // pass for a match.
        GLfloat specular[4], diffuse[4], ambient[4], shininess = -1;
        glGetMaterialfv(GL_FRONT, GL_SPECULAR, specular);
        glGetMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
        glGetMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
        glGetMaterialfv(GL_FRONT, GL_SHININESS, &shininess);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(c.colour[i], specular[i]) << "specular[" << i << "]";
            EXPECT_FLOAT_EQ(c.colour[i], diffuse[i]) << "diffuse[" << i << "]";
            EXPECT_FLOAT_EQ(c.colour[i], ambient[i]) << "ambient[" << i << "]";
        }
        EXPECT_EQ(c.shininess, shininess);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLint>(c.texture), bound) << "texture bound";
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError()) << "a material value GL refused";
}

// The frame draws both surfaces in passes with its own colour, enables and
// matrices; the geometry must hand all of them back as it found them.
TEST_F(GeometryTest, DrawingLeavesColourEnablesAndMatricesAlone)
{
    // Blending, colour and matrix start away from GL's defaults, so a draw that reset them to the
    // defaults would be noticed as well as one that set its own values.
    glEnable(GL_BLEND);
    glDisable(GL_LIGHTING);
    glColor4f(0.25f, 0.5f, 0.75f, 0.5f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    GLfloat before[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    DrawFloor(0, 0, 0);
    DrawCube(0, 2, 0);

    GLfloat colour[4], after[16];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // These fractions are exact in binary, which lets the comparison below be exact.
    const GLfloat expectedColour[4] = {0.25f, 0.5f, 0.75f, 0.5f};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expectedColour[i], colour[i]) << "current colour[" << i << "]";
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << "model-view[" << i << "]";
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

} // namespace
