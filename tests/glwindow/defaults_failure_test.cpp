// The GL-defaults step of Create failing. The real SetGLDefaults cannot fail and
// no platform call of it can be made to, so this program links the window
// object with this file in place of viewport.cpp: a SetGLDefaults that says no.
#include "window_fixture.h"

void GLContextWindow::Resize(int width, int height)
{
    m_width = width;
    m_height = height == 0 ? 1 : height;
}

bool GLContextWindow::SetGLDefaults()
{
    return false;
}

TEST(CreateStepFailure, GLDefaultsFailingTearsDownAndSaysInitializationFailed)
{
    ExpectFailedCreate(nullptr, "Initialization Failed", true);
}

TEST(CreateStepFailure, GLDefaultsFailingInFullScreenGivesBackTheModeAndTheCursor)
{
    ExpectFailedCreate(nullptr, "Initialization Failed", true, true);
}
