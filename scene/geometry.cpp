// The floor (a 10 × 14 grid of unit quads) and the cube (edge 2), each with its
// material and texture, sent in immediate mode on every call. Relies on a current
// GL context; changes no enable, colour, matrix or stencil state.
#include "scene.h"

const GLfloat g_floorMaterial[4] = {1.0f, 1.0f, 1.0f, 0.6f};
const GLfloat g_cubeMaterial[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// 128 is the largest exponent GL accepts; a larger request would be ignored and
// the floor would inherit whatever exponent the cube left on GL_FRONT.
const GLfloat kFloorShininess = 128.0f;
const GLfloat kCubeShininess = 100.0f;

const int kFloorColumns = 10;
const int kFloorRows = 14;

void SetMaterial(const GLfloat colour[4], GLfloat shininess, GLuint texture)
{
    glMaterialfv(GL_FRONT, GL_SPECULAR, colour);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, colour);
    glMaterialf(GL_FRONT, GL_SHININESS, shininess);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// One face: the whole texture, (0, 0) (1, 0) (1, 1) (0, 1) on the four corners.
void Face(const GLfloat normal[3], const GLfloat corners[4][3], GLfloat x, GLfloat y, GLfloat z)
{
    static const GLfloat kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glNormal3f(normal[0], normal[1], normal[2]);
    for (int i = 0; i < 4; ++i) {
        glTexCoord2f(kTexCoords[i][0], kTexCoords[i][1]);
        glVertex3f(x + corners[i][0], y + corners[i][1], z + corners[i][2]);
    }
}

} // namespace

void DrawFloor(GLfloat x, GLfloat y, GLfloat z)
{
    SetMaterial(g_floorMaterial, kFloorShininess, g_floorTexture);

    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    GLfloat u = x - 5.0f;
    for (int column = 0; column < kFloorColumns; ++column) {
        GLfloat v = z - 7.0f;
        for (int row = 0; row < kFloorRows; ++row) {
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(u, y, v);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(u + 1.0f, y, v);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(u + 1.0f, y, v + 1.0f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(u, y, v + 1.0f);
            v += 1.0f;
        }
        u += 1.0f;
    }
    glEnd();
}

void DrawCube(GLfloat x, GLfloat y, GLfloat z)
{
    // Front, back, top, bottom, left, right; each counter-clockwise from outside,
    // with t up the side faces so the picture stands upright.
    // clang-format off
    static const GLfloat kNormals[6][3] = {
        {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f},
        {0.0f, -1.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f},
    };
    static const GLfloat kCorners[6][4][3] = {
        {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},
        {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
        {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},
        {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
        {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},
    };
    // clang-format on

    SetMaterial(g_cubeMaterial, kCubeShininess, g_cubeTexture);

    glBegin(GL_QUADS);
    for (int face = 0; face < 6; ++face)
        Face(kNormals[face], kCorners[face], x, y, z);
    glEnd();
}
