// The explorer's views: the demo's passes up to the one chosen, the shadow
// pass with or without its stencil test, and the shared false-colour maps laid
// over the whole window.
#include "explorer.h"

#include "app.h"
#include "passviews.h"
#include "scene.h"

#include <GL/gl.h>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

namespace {

GLuint g_mapTexture = 0;

// The picture over the whole viewport, pixel for pixel: a texture of its own
// size drawn with nearest sampling on a quad whose corners are the window's,
// so each pixel's centre samples its own texel's centre. Leaves every state the
// frame relies on as it found it.
void ShowImage(const Image& picture, int width, int height)
{
    if (!g_mapTexture)
        glGenTextures(1, &g_mapTexture);
    glBindTexture(GL_TEXTURE_2D, g_mapTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, picture.m_width, picture.m_height, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 picture.m_rgb.data());
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_REPLACE));
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();

    // The picture's first row is its top.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, 0);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(width, 0);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(width, height);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, height);
    glEnd();

    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
}

} // namespace

void DrawView(const ExplorerState& state, int width, int height)
{
    float light[4];
    LightPosition(state, light);
    MakeShadowMatrix(g_shadowMatrix, light, g_floorPlane);
    g_angle = AngleBefore(state);

    if (state.m_map == kMapFaces) {
        ShowImage(FacesPicture(CoverOfNextFrame(width, height), width, height, 1), width, height);
        return;
    }
    BeginFrame();
    for (int pass = 0; pass <= state.m_lastPass; ++pass) {
        if (pass == 2 && !state.m_shadowStencilTest)
            DrawShadowWithoutStencil();
        else
            RunPass(pass);
    }
    if (state.m_map == kMapStencil) {
        const std::vector<unsigned char> stencil = ReadBuffers(width, height).m_stencil;
        RestoreFrameState();
        ShowImage(StencilPicture(stencil, width, height, 1), width, height);
        return;
    }
    RestoreFrameState();
}
