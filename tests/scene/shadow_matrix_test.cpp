// The planar shadow matrix as pure arithmetic: the scene's exact floats, where
// it sends points, and the plane/line invariants for a general light and plane.
#include "scene.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Vec4 {
    float x, y, z, w;
};

// Column-major: row i, column j at j*4 + i, as glMultMatrixf reads it.
Vec4 Transform(const GLfloat m[16], const Vec4& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12] * p.w, m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13] * p.w,
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] * p.w, m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15] * p.w};
}

TEST(ShadowMatrix, SceneLightAndFloorGiveExactlyTheSixteenFloats)
{
    const GLfloat expected[16] = {3.1f, 0, 0, 0, -2, 0, -2, -1, 0, 0, 3.1f, 0, 0, 0, 0, 3.1f};
    GLfloat got[16];
    MakeShadowMatrix(got, g_lightPosition, g_floorPlane);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(expected[i], got[i]) << "position " << i << " (row " << i % 4 << ", column " << i / 4 << ")";
}

TEST(ShadowMatrix, ScenePointsLandWhereTheLightCastsThem)
{
    struct Case {
        Vec4 point;
        Vec4 homogeneous;
        float floorX, floorZ;
    };
    const Case cases[] = {
        {{0, 2, 0, 1}, {-4, 0, -4, 1.1f}, -3.6364f, -3.6364f}, {{2, 1, 2, 1}, {4.2f, 0, 4.2f, 2.1f}, 2, 2},
        {{3, 0, -4, 1}, {9.3f, 0, -12.4f, 3.1f}, 3, -4},       {{1, 1, 1, 1}, {1.1f, 0, 1.1f, 2.1f}, 0.5238f, 0.5238f},
        {{1, 3, 1, 1}, {-2.9f, 0, -2.9f, 0.1f}, -29, -29},
    };
    GLfloat m[16];
    MakeShadowMatrix(m, g_lightPosition, g_floorPlane);
    for (const Case& c : cases) {
        const Vec4 got = Transform(m, c.point);
        SCOPED_TRACE(testing::Message() << "point (" << c.point.x << ", " << c.point.y << ", " << c.point.z << ")");
        EXPECT_NEAR(c.homogeneous.x, got.x, 1e-5f);
        EXPECT_EQ(0.0f, got.y) << "the floor row must cancel exactly";
        EXPECT_NEAR(c.homogeneous.z, got.z, 1e-5f);
        EXPECT_NEAR(c.homogeneous.w, got.w, 1e-5f);
        EXPECT_NEAR(c.floorX, got.x / got.w, 1e-3f);
        EXPECT_NEAR(c.floorZ, got.z / got.w, 1e-3f);
    }
}

TEST(ShadowMatrix, PointOnTheFloorStaysPut)
{
    GLfloat m[16];
    MakeShadowMatrix(m, g_lightPosition, g_floorPlane);
    const Vec4 points[] = {{3, 0, -4, 1}, {-5, 0, 7, 1}, {0, 0, 0, 1}, {4.5f, 0, 6.25f, 1}};
    for (const Vec4& p : points) {
        const Vec4 got = Transform(m, p);
        EXPECT_FLOAT_EQ(p.x, got.x / got.w) << "x of (" << p.x << ", 0, " << p.z << ")";
        EXPECT_FLOAT_EQ(p.z, got.z / got.w) << "z of (" << p.x << ", 0, " << p.z << ")";
    }
}

// A tilted plane with d != 0 and a light with w != 1: every component of the dot
// product counts, and rows and columns cannot be swapped without leaving the plane.
TEST(ShadowMatrix, GeneralLightAndPlaneProjectOntoThePlaneAlongTheLightRay)
{
    const GLfloat light[4] = {0.5f, 4.0f, -2.0f, 2.0f};
    const GLfloat plane[4] = {1.0f, 2.0f, -1.0f, 3.0f};
    GLfloat m[16];
    MakeShadowMatrix(m, light, plane);
    const Vec4 points[] = {{1, 1, 1, 1}, {-2, 0.5f, 3, 1}, {0, -1, -4, 1}};
    const double lx = light[0] / light[3], ly = light[1] / light[3], lz = light[2] / light[3];
    for (const Vec4& p : points) {
        const Vec4 q = Transform(m, p);
        const double x = q.x / q.w, y = q.y / q.w, z = q.z / q.w;
        SCOPED_TRACE(testing::Message() << "point (" << p.x << ", " << p.y << ", " << p.z << ") -> (" << x << ", " << y
                                        << ", " << z << ")");
        EXPECT_NEAR(0.0, plane[0] * x + plane[1] * y + plane[2] * z + plane[3], 1e-4) << "off the plane";
        // Light, point and shadow on one line: the cross product of the two directions vanishes.
        const double ax = p.x - lx, ay = p.y - ly, az = p.z - lz;
        const double bx = x - lx, by = y - ly, bz = z - lz;
        EXPECT_NEAR(0.0, ay * bz - az * by, 1e-4);
        EXPECT_NEAR(0.0, az * bx - ax * bz, 1e-4);
        EXPECT_NEAR(0.0, ax * by - ay * bx, 1e-4);
    }
}

} // namespace
