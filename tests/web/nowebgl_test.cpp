// A browser without WebGL (as the page's ?nowebgl gives): one line in the page says so,
// the window object's Create fails with its own text, nothing is left behind,
// and the demo's own start-up (the scene's GL calls with no context, as after
// a failed Create) runs to its end without throwing.
#include "scene.h"
#include "web_check.h"

#include <cstring>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    web_test_drop_webgl();
    web_test_record_lines();
    GLContextWindow window;
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool created = window.Create("no WebGL", 640, 480, 32, false, false, hInstance, TestWndProc);
        Check("Create fails at SetPixelFormat",
              !created && std::strcmp(window.ErrorText(), "Can't Set The PixelFormat") == 0, "%d \"%s\"", created,
              window.ErrorText());
    }
    Check("one line says there is no WebGL, once",
          web_test_line_count() == 1 &&
              web_test_line_is(0, "This browser offers no WebGL, which the demo needs to draw."),
          "%d lines", web_test_line_count());
    CheckNothingAlive("the failed Creates leave nothing alive");
    g_floorTexture = 0;
    InitScene();
    Check("the scene's set-up does nothing without a context", g_floorTexture == 0 && g_cubeTexture == 0,
          "textures %u %u", g_floorTexture, g_cubeTexture);
    glDeleteTextures(1, &g_floorTexture);
    return Finish();
}
