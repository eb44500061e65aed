// The explorer's views: the demo's passes up to the one chosen, the shadow
// pass with or without its stencil test, and the shared false-colour maps laid
// over the whole window.
#include "explorer.h"

#include "app.h"
#include "passviews.h"
#include "scene.h"

#include <GL/gl.h>

void DrawView(const ExplorerState& state, int width, int height)
{
    float light[4];
    LightPosition(state, light);
    MakeShadowMatrix(g_shadowMatrix, light, g_floorPlane);
    g_angle = AngleBefore(state);

    if (state.m_map == kMapFaces) {
        DrawImage(FacesPicture(CoverOfNextFrame(width, height), width, height, 1), width, height);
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
        DrawImage(StencilPicture(stencil, width, height, 1), width, height);
        return;
    }
    RestoreFrameState();
}
