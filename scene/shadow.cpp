// The planar shadow matrix: dot(P, L)·I − L·Pᵀ, column-major for glMultMatrixf.
// Pure single-precision arithmetic, no GL call and no state; it does not guard
// against a light that lies in the plane (the matrix is then singular).
#include "scene.h"

void MakeShadowMatrix(GLfloat destination[16], const GLfloat light[4], const GLfloat plane[4])
{
    // One float for every entry, so the diagonal of row 1 cancels exactly for
    // the floor plane (0, 1, 0, 0).
    const GLfloat dot = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] + plane[3] * light[3];

    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            const GLfloat diagonal = (row == column) ? dot : 0.0f;
            destination[column * 4 + row] = diagonal - light[row] * plane[column];
        }
    }
}
