// The demo's window and frame as plain SDL2 and GL 1.1 calls, written out again
// so that the benchmarks have a yardstick that owes nothing to our rooms. Relies
// on SDL2, GL and GLU; it mirrors the GL commands, not the code structure.
#include "baseline_scene.h"

#include "bmp_files.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>

namespace {

const int kWidth = 640;
const int kHeight = 480;

const GLfloat kLightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat kLightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat kLightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// The height of 3.1 clears the cube's top at 3. In the shadow matrix w comes out as light height
// less point height, 3.1 - 3 = 0.1 there; with the light at 3 or lower it would reach zero or turn
// negative and break the shadow.
const GLfloat kLightPosition[4] = {2.0f, 3.1f, 2.0f, 1.0f};
const GLfloat kFloorPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
const GLfloat kFloorMaterial[4] = {1.0f, 1.0f, 1.0f, 0.6f};
const GLfloat kCubeMaterial[4] = {1.0f, 1.0f, 1.0f, 1.0f};

GLuint g_baselineFloorTexture = 0;
GLuint g_baselineCubeTexture = 0;
GLfloat g_baselineShadow[16];
float g_baselineAngle = 0.0f;

// Binds first, so that the parameters and the image land in the new texture object. The minify
// filter must be one without mipmaps, as only level 0 is loaded. When the bitmap has no pixels the
// name stays without an image, and GL draws as if texturing were off.
void LoadTexture(const char* path, GLuint* texture)
{
    glGenTextures(1, texture);
    glBindTexture(GL_TEXTURE_2D, *texture);
    FloorBitmap bitmap = FloorLoadBitmap(path);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    if (bitmap.m_pixels) {
        SwapRedBlue(bitmap.m_pixels, bitmap.m_size);
        glTexImage2D(GL_TEXTURE_2D, 0, 3, bitmap.m_width, bitmap.m_height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                     bitmap.m_pixels);
    }
    // GL has taken its own copy by now; free also accepts the null of a failed load.
    std::free(bitmap.m_pixels);
}

// Builds dot times the identity minus light times plane, stored column by column as glMultMatrixf
// expects. With dot = 3.1 the point (1, 1, 1) maps to (1.1, 0, 1.1) with w = 2.1, which is (0.52,
// 0, 0.52) after the divide: where the ray from the light through the point meets y = 0.
void ComputeShadowMatrix()
{
    const GLfloat dot = kFloorPlane[0] * kLightPosition[0] + kFloorPlane[1] * kLightPosition[1] +
                        kFloorPlane[2] * kLightPosition[2] + kFloorPlane[3] * kLightPosition[3];
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            g_baselineShadow[column * 4 + row] =
                (row == column ? dot : 0.0f) - kLightPosition[row] * kFloorPlane[column];
}

// Lays 10 by 14 unit quads from x = -5 to 5 and z = -7 to 7, the texture once on each. Lighting is
// worked out per vertex, so the grid gives it more points than one large quad would. The corners
// run clockwise seen from above, which makes that side a back face: with face culling turned on
// the floor would vanish.
void Floor()
{
    glMaterialfv(GL_FRONT, GL_SPECULAR, kFloorMaterial);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kFloorMaterial);
    glMaterialf(GL_FRONT, GL_SHININESS, 128.0f);
    glBindTexture(GL_TEXTURE_2D, g_baselineFloorTexture);
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 1.0f, 0.0f);
    GLfloat u = -5.0f;
    for (int column = 0; column < 10; ++column) {
        GLfloat v = -7.0f;
        for (int row = 0; row < 14; ++row) {
            glTexCoord2f(0.0f, 0.0f);
            glVertex3f(u, 0.0f, v);
            glTexCoord2f(1.0f, 0.0f);
            glVertex3f(u + 1.0f, 0.0f, v);
            glTexCoord2f(1.0f, 1.0f);
            glVertex3f(u + 1.0f, 0.0f, v + 1.0f);
            glTexCoord2f(0.0f, 1.0f);
            glVertex3f(u, 0.0f, v + 1.0f);
            v += 1.0f;
        }
        u += 1.0f;
    }
    glEnd();
}

// The cube of edge 2 centred on (0, 2, 0), face by face.
void Cube()
{
    glMaterialfv(GL_FRONT, GL_SPECULAR, kCubeMaterial);
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, kCubeMaterial);
    glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
    glBindTexture(GL_TEXTURE_2D, g_baselineCubeTexture);
    glBegin(GL_QUADS);
    // clang-format off
    glNormal3f(0.0f, 0.0f, 1.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, 1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 3.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 3.0f, 1.0f);
    glNormal3f(0.0f, 0.0f, -1.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(1.0f, 1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(-1.0f, 1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(-1.0f, 3.0f, -1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(1.0f, 3.0f, -1.0f);
    glNormal3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, 3.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, 3.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 3.0f, -1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 3.0f, -1.0f);
    glNormal3f(0.0f, -1.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, 1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, 1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 1.0f, 1.0f);
    glNormal3f(-1.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(-1.0f, 1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(-1.0f, 1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(-1.0f, 3.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(-1.0f, 3.0f, -1.0f);
    glNormal3f(1.0f, 0.0f, 0.0f);
    glTexCoord2f(0.0f, 0.0f); glVertex3f(1.0f, 1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f); glVertex3f(1.0f, 1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f); glVertex3f(1.0f, 3.0f, -1.0f);
    glTexCoord2f(0.0f, 1.0f); glVertex3f(1.0f, 3.0f, 1.0f);
    // clang-format on
    glEnd();
}

// Multiplies onto the current matrix and leaves g_baselineAngle alone, so the shadow and the lit
// cube of one frame share a pose. The cube's centre lies on the y axis, so it turns in place.
void SpinningCube()
{
    glPushMatrix();
    glRotatef(g_baselineAngle, 0.0f, 1.0f, 0.0f);
    Cube();
    glPopMatrix();
}

} // namespace

bool OpenBaselineWindow(BaselineWindow* window, const char* title, int x, int y)
{
    window->m_window = nullptr;
    window->m_context = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return false;
    // The attributes must be set before SDL_CreateWindow, which picks the pixel format by them;
    // the reset drops values left by an earlier window in the same process.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    window->m_window = SDL_CreateWindow(title, x, y, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window->m_window)
        return false;
    window->m_context = SDL_GL_CreateContext(window->m_window);
    if (!window->m_context || !MakeBaselineCurrent(*window)) {
        CloseBaselineWindow(window);
        return false;
    }
    return true;
}

// Works on a half-opened window and may be called twice, since each handle is tested and then
// nulled. The context goes before the window it belongs to.
void CloseBaselineWindow(BaselineWindow* window)
{
    if (window->m_context)
        SDL_GL_DeleteContext(window->m_context);
    window->m_context = nullptr;
    if (window->m_window)
        SDL_DestroyWindow(window->m_window);
    window->m_window = nullptr;
}

bool MakeBaselineCurrent(const BaselineWindow& window)
{
    return SDL_GL_MakeCurrent(window.m_window, window.m_context) == 0;
}

void BaselineInitScene()
{
    glViewport(0, 0, kWidth, kHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The cast keeps the aspect ratio at 1.33; integer division would give 1.
    gluPerspective(45.0, static_cast<double>(kWidth) / kHeight, 0.1f, 100.0);
    // Model-view stays current from here on; BaselineDrawFrame's glLoadIdentity would otherwise
    // wipe the projection.
    glMatrixMode(GL_MODELVIEW);

    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, kLightSpecular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
    LoadTexture("marble.bmp", &g_baselineFloorTexture);
    LoadTexture("cubetexture.bmp", &g_baselineCubeTexture);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ComputeShadowMatrix();
}

void BaselineDeleteTextures()
{
    glDeleteTextures(1, &g_baselineFloorTexture);
    glDeleteTextures(1, &g_baselineCubeTexture);
}

void SetBaselineAngle(float degrees)
{
    g_baselineAngle = degrees;
}

void BaselineDrawFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 3.0, 10.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);
    // Advances before drawing, so the first frame shows 0.8 degrees. From 359.5 the sum 360.3
    // becomes 0, not 0.3.
    g_baselineAngle += 0.8f;
    if (g_baselineAngle >= 360.0f)
        g_baselineAngle = 0.0f;

    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    Floor();

    // Both masks must be back on for the next frame as well: glClear obeys them and would
    // otherwise leave colour and depth uncleared.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    Floor();

    glPushMatrix();
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The shadow lies in the floor's own plane, so a depth test would let rounding decide pixel by
    // pixel.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    // Comes after the camera and before the spin, so a vertex is turned first, then flattened,
    // then viewed.
    glMultMatrixf(g_baselineShadow);
    SpinningCube();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPopMatrix();

    glDisable(GL_STENCIL_TEST);
    SpinningCube();
}
