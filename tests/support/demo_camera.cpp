// The look-at and perspective arithmetic written out (see the header).
#include "demo_camera.h"

#include <cmath>

namespace {

// Projects a world point into the window by hand: an orthonormal basis is built from eye, centre
// and up, the point is measured along it from the eye, and the perspective divide and viewport
// scaling follow. Nothing is kept between calls.
const double kWidth = 640;
const double kHeight = 480;
const double kEye[3] = {0, 3, 10};
const double kCentre[3] = {0, 0, 0};
const double kUp[3] = {0, 1, 0};
const double kFieldOfViewDegrees = 45;

void Normalise(double v[3])
{
    const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
}

void Cross(const double a[3], const double b[3], double out[3])
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot(const double a[3], const double b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

DemoWindowPoint DemoCameraToWindow(double x, double y, double z)
{
    double forward[3] = {kCentre[0] - kEye[0], kCentre[1] - kEye[1], kCentre[2] - kEye[2]};
    Normalise(forward);
    double side[3], up[3];
    Cross(forward, kUp, side);
    Normalise(side);
    // Side and forward are perpendicular unit vectors, so up needs no normalising; here it comes
    // to about (0, 0.958, -0.287).
    Cross(side, forward, up);

    const double fromEye[3] = {x - kEye[0], y - kEye[1], z - kEye[2]};
    const double depth = Dot(forward, fromEye); // distance along the line of sight
    const double cotangent = 1 / std::tan(kFieldOfViewDegrees / 2 * 3.14159265358979323846 / 180);
    const double ndcX = cotangent / (kWidth / kHeight) * Dot(side, fromEye) / depth;
    const double ndcY = cotangent * Dot(up, fromEye) / depth;
    // The origin has ndc (0, 0) and lands at (320, 240). At depth 0 or less, x and y mean nothing.
    return {(ndcX + 1) / 2 * kWidth, (ndcY + 1) / 2 * kHeight, depth > 0};
}
