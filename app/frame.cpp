// One frame: the floor marked into the stencil and painted, the cube flattened
// into a translucent black shadow darkening each floor pixel at most once, the
// lit cube, then the swap. Relies on the state InitScene and Resize leave behind
// (listed below) and hands the same state on; it queries nothing.
#include "app.h"

#include "glwindow.h"
#include "scene.h"

#include <GL/glu.h>

// What the frame relies on and does not set: model-view as the current matrix
// with the projection set (Resize); GL_LEQUAL, clear depth 1 (SetGLDefaults);
// clear colour, lighting, light 0, depth test, 2D texturing, GL_MODULATE, the
// blend function with blending off, g_shadowMatrix (InitScene); stencil clear
// value 0 and an all-ones stencil write mask (GL's initial values).
float g_angle = 0.0f;
// The one window object, made before WinMain; here beside the frame that
// presents it, so that a program with a loop of its own can draw the frame
// without taking the demo's entry along.
GLContextWindow* g_window = new GLContextWindow();

namespace {

const GLuint kAllBits = 0xFFFFFFFFu;

void DrawSpinningCube()
{
    glPushMatrix();
    glRotatef(g_angle, 0.0f, 1.0f, 0.0f);
    DrawCube(0.0f, 2.0f, 0.0f);
    glPopMatrix();
}

} // namespace

float NextAngle(float angle)
{
    const float next = angle + 0.8f;
    // Back to 0, not reduced by 360: 360 or more is never drawn.
    return next >= 360.0f ? 0.0f : next;
}

void BeginFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(0.0, 3.0, 10.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0);

    g_angle = NextAngle(g_angle);
}

// Stencil 1 on every floor pixel, whatever the depth test says; nothing visible.
void MarkFloor()
{
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, kAllBits);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    DrawFloor(0.0f, 0.0f, 0.0f);
}

void PaintFloor()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, kAllBits);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    DrawFloor(0.0f, 0.0f, 0.0f);
}

// The first shadow fragment on a floor pixel blends and raises its stencil to 2;
// later ones fail GL_EQUAL 1, so overlapping faces darken a pixel only once.
// With the depth test off, GL_INCR applies to every fragment that passes.
void DrawShadow()
{
    glPushMatrix();
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    glMultMatrixf(g_shadowMatrix);
    DrawSpinningCube();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_LIGHTING);
    glPopMatrix();
}

// Over floor and background alike, in front of its own shadow.
void DrawLitCube()
{
    glDisable(GL_STENCIL_TEST);
    DrawSpinningCube();
}

void DrawFrame()
{
    BeginFrame();
    MarkFloor();
    PaintFloor();
    DrawShadow();
    DrawLitCube();
    g_window->Swap();
}
