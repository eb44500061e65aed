// What the technique tool draws its pictures of a frame from, through the
// shared pass views: each pass's buffers, the shadow pass without the stencil
// test and the faces on each pixel. Needs a window with InitScene done.
#pragma once

#include "passviews.h"

struct TechniqueViews {
    Buffers m_afterPass[kPasses];
    Image m_withoutStencil;
    Image m_faces; // in false colour, one pixel a pixel
};

inline void DrawTechniqueViews(int frame, int width, int height, TechniqueViews* views)
{
    StepToFrame(frame);
    DrawPasses(width, height, views->m_afterPass);
    RestoreFrameState();
    StepToFrame(frame);
    views->m_withoutStencil = ShadowWithoutStencil(width, height);
    StepToFrame(frame);
    views->m_faces = FacesPicture(CoverOfNextFrame(width, height), width, height, 1);
}
