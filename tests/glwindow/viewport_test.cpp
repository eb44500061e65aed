// Resize on a plain current context: the viewport, the stored size with a zero
// height treated as 1, the projection GLU gives for the same aspect, and the
// model-view matrix left alone.
#include "gl_context.h"
#include "glwindow.h"

#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>

namespace {

struct ResizeCase {
    int width;
    int height;
    int expectedWidth;
    int expectedHeight;
};

void ReadMatrix(GLenum which, GLdouble matrix[16])
{
    glGetDoublev(which, matrix);
}

void ExpectMatrixNear(const GLdouble expected[16], const GLdouble got[16], const char* what)
{
    for (int i = 0; i < 16; ++i) {
        double tolerance = 1e-6 * std::fmax(1.0, std::fabs(expected[i]));
        EXPECT_NEAR(expected[i], got[i], tolerance) << what << " element " << i;
    }
}

} // namespace

TEST(Resize, FitsViewportAndProjectionAndLeavesModelViewAlone)
{
    ASSERT_TRUE(OpenTestGLContext());
    const ResizeCase cases[] = {
        {640, 480, 640, 480}, // aspect 4/3, not rounded to 1
        {300, 0, 300, 1},     // minimised to no height: aspect = width
        {0, 480, 0, 480},     // no width: aspect 0 handed on as it is
        {0, 0, 0, 1},
    };
    GLContextWindow window;
    for (const ResizeCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        GLdouble expected[16];
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45, static_cast<double>(c.expectedWidth) / c.expectedHeight, 0.1f, 100);
        ReadMatrix(GL_PROJECTION_MATRIX, expected);
        glLoadIdentity();
        glScaled(3, 3, 3);

        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslated(1, 2, 3);
        glRotated(30, 0, 1, 0);
        GLdouble modelView[16];
        ReadMatrix(GL_MODELVIEW_MATRIX, modelView);
        glMatrixMode(GL_TEXTURE);

        window.Resize(c.width, c.height);

        EXPECT_EQ(c.expectedWidth, window.m_width);
        EXPECT_EQ(c.expectedHeight, window.m_height);
        GLint viewport[4] = {-1, -1, -1, -1};
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(0, viewport[0]);
        EXPECT_EQ(0, viewport[1]);
        EXPECT_EQ(c.expectedWidth, viewport[2]);
        EXPECT_EQ(c.expectedHeight, viewport[3]);
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(GL_MODELVIEW, mode) << "Resize must leave the model-view matrix selected";
        GLdouble got[16];
        ReadMatrix(GL_PROJECTION_MATRIX, got);
        ExpectMatrixNear(expected, got, "projection");
        ReadMatrix(GL_MODELVIEW_MATRIX, got);
        ExpectMatrixNear(modelView, got, "model-view");
        EXPECT_EQ(GL_NO_ERROR, glGetError());
    }
    CloseTestGLContext();
}
