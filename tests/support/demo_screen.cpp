// Screenshots through XGetImage; the checks place their points with the
// demo's camera worked out in the test (demo_camera.h), not the program's matrices.
#include <gtest/gtest.h>

#include "demo_camera.h"
#include "demo_screen.h"

#include <X11/Xutil.h>

namespace {

const int kWidth = 640;
const int kHeight = 480;

// Where the demo's camera puts a world point, in window pixels from the top left.
void ToWindow(double x, double y, double z, int* wx, int* wy)
{
    const DemoWindowPoint p = DemoCameraToWindow(x, y, z);
    *wx = static_cast<int>(p.x);
    *wy = static_cast<int>(kHeight - p.y);
}

} // namespace

double Screenshot::Mean(int x, int y, int radius) const
{
    double sum = 0;
    int n = 0;
    for (int j = y - radius; j <= y + radius; ++j)
        for (int i = x - radius; i <= x + radius; ++i)
            if (i >= 0 && j >= 0 && i < width && j < height) {
                const unsigned char* p = At(i, j);
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
    return n ? sum / n : 0;
}

Screenshot Grab(Display* display, Window window, int x, int y, int width, int height)
{
    Screenshot shot;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return shot;
    if (width <= 0 || height <= 0) {
        width = attributes.width;
        height = attributes.height;
    }
    if (x < 0 || y < 0 || x + width > attributes.width || y + height > attributes.height)
        return shot;
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    if (!image)
        return shot;
    shot.width = width;
    shot.height = height;
    shot.rgb.resize(shot.width * shot.height * 3);
    for (int j = 0; j < shot.height; ++j) {
        for (int i = 0; i < shot.width; ++i) {
            const unsigned long pixel = XGetPixel(image, i, j);
            unsigned char* p = &shot.rgb[(j * shot.width + i) * 3];
            p[0] = (pixel & image->red_mask) >> 16;
            p[1] = (pixel & image->green_mask) >> 8;
            p[2] = pixel & image->blue_mask;
        }
    }
    XDestroyImage(image);
    return shot;
}

void ExpectDemoFrame(const Screenshot& shot)
{
    ASSERT_EQ(kWidth, shot.width);
    ASSERT_EQ(kHeight, shot.height);

    int x, y;
    EXPECT_LT(shot.Mean(20, 20, 10), 1.0) << "background above the floor: the clear colour";
    ToWindow(0, 3.6, 0, &x, &y);
    EXPECT_LT(shot.Mean(x, y, 3), 1.0) << "background above the cube at (" << x << ", " << y << ")";
    ToWindow(0, 2.7, 1, &x, &y);
    EXPECT_GT(shot.Mean(x, y, 4), 20.0) << "the lit cube's front, over the background, at (" << x << ", " << y << ")";
    ToWindow(3.5, 0, 4.5, &x, &y);
    const double openFloor = shot.Mean(x, y, 12);
    EXPECT_GT(openFloor, 30.0) << "open floor at (" << x << ", " << y << ")";
    // The cube centre's shadow at (-3.64, 0, -3.64) against the unshadowed
    // floor mirrored across x; a shadow halves the floor.
    ToWindow(-3.6364, 0, -3.6364, &x, &y);
    const double shadow = shot.Mean(x, y, 6);
    ToWindow(3.6364, 0, -3.6364, &x, &y);
    const double lit = shot.Mean(x, y, 6);
    EXPECT_GT(lit, 30.0) << "unshadowed floor at (" << x << ", " << y << ")";
    EXPECT_LT(shadow, 0.7 * lit) << "shadowed floor " << shadow << " against unshadowed " << lit;
    EXPECT_GT(shadow, 0.3 * lit) << "darkened more than once: " << shadow << " against " << lit;
}
