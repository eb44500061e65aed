// A browser whose WebGL has no stencil buffer: the format's 8 stencil bits
// cannot be had, so SetPixelFormat fails, and the window object's Create with
// it, as natively where no visual has them; nothing is left behind and GL
// calls without a context do nothing.
#include "web_check.h"

#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    web_test_drop_stencil();
    GLContextWindow window;
    bool created = window.Create("no stencil", 640, 480, 32, false, false, hInstance, TestWndProc);
    Check("Create fails at SetPixelFormat",
          !created && std::strcmp(window.ErrorText(), "Can't Set The PixelFormat") == 0, "%d \"%s\"", created,
          window.ErrorText());
    CheckNothingAlive("the failed Create leaves nothing alive");
    glClear(GL_COLOR_BUFFER_BIT);
    Check("GL calls without a context do nothing", glGetError() == GL_NO_ERROR);
    return Finish();
}
