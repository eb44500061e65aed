// Viewport, perspective projection and the GL defaults of the window object.
// Relies on a current rendering context (without one the GL calls do nothing);
// leaves lighting, textures, blending and stencil to the scene and the frame.
#include "glwindow.h"

#include <GL/glu.h>

void GLContextWindow::Resize(int width, int height)
{
    // A window shrunk to no height must not divide by zero below.
    if (height == 0)
        height = 1;
    glViewport(0, 0, width, height);
    m_width = width;
    m_height = height;
    if (!m_creating) {
        m_askedWidth = width;
        m_askedHeight = height;
    }

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is the single-precision 0.1, widened.
    gluPerspective(45.0, static_cast<GLdouble>(width) / static_cast<GLdouble>(height), 0.1f, 100.0);
    // The frame builds its own model-view matrix every time: no identity here.
    glMatrixMode(GL_MODELVIEW);
}

bool GLContextWindow::SetGLDefaults()
{
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return true;
}
