/*
 * Replays the demo's passes, reads the back buffer between them and turns stencil values and face
 * counts into false-colour images. Pixels leave GL through ReadBuffers, which flips them, so the
 * code after it indexes top row first. The drawing functions share g_angle and the GL state:
 * StepToFrame picks the frame, then one of them draws it. The two that alter the passes' state end
 * in RestoreFrameState. The picture functions make no GL calls and need the width and height the
 * buffers were read with.
 */
#include "passviews.h"

#include "app.h"

#include <GL/gl.h>

#include <algorithm>

// A namespace-scope const is internal by default; the extern declarations in the header give these
// tables external linkage.
const unsigned char kPaper[3] = {0xFF, 0xFF, 0xFF};
const unsigned char kStencilColours[3][3] = {{0x40, 0x40, 0x40}, {0x56, 0xB4, 0xE9}, {0xE6, 0x9F, 0x00}};
const unsigned char kFaceColours[4][3] = {
    {0x40, 0x40, 0x40}, {0xF0, 0xE4, 0x42}, {0xE6, 0x9F, 0x00}, {0xD5, 0x5E, 0x00}};
const unsigned char kFloorEdge[3] = {0xFF, 0xFF, 0xFF};

Image::Image(int width, int height, const unsigned char fill[3])
    : m_width(width), m_height(height), m_rgb(static_cast<size_t>(width) * height * 3)
{
    for (size_t i = 0; i < m_rgb.size(); i += 3) {
        m_rgb[i] = fill[0];
        m_rgb[i + 1] = fill[1];
        m_rgb[i + 2] = fill[2];
    }
}

Buffers ReadBuffers(int width, int height)
{
    Buffers buffers;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    std::vector<unsigned char> stencil(static_cast<size_t>(width) * height);
    glReadBuffer(GL_BACK);
    // Packs rows without padding. At GL's default of 4, a 641-pixel RGB row of 1923 bytes would
    // take 1924 and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());

    // GL's rows start at the bottom.
    buffers.m_colour = Image(width, height, kPaper);
    buffers.m_stencil.resize(stencil.size());
    for (int y = 0; y < height; ++y) {
        const int from = height - 1 - y;
        std::copy_n(&rgb[static_cast<size_t>(from) * width * 3], width * 3, buffers.m_colour.At(0, y));
        std::copy_n(&stencil[static_cast<size_t>(from) * width], width,
                    &buffers.m_stencil[static_cast<size_t>(y) * width]);
    }
    return buffers;
}

// Draws nothing: frame 1 leaves the angle at 0, frame 60 advances it 59 times.
void StepToFrame(int frame)
{
    g_angle = 0.0f;
    for (int drawn = 1; drawn < frame; ++drawn)
        g_angle = NextAngle(g_angle);
}

// Every other setting the frame's own passes set for themselves.
void RestoreFrameState()
{
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glDisable(GL_STENCIL_TEST);
}

void DrawPasses(int width, int height, Buffers afterPass[kPasses])
{
    void (*const passes[kPasses])() = {MarkFloor, PaintFloor, DrawShadow, DrawLitCube};
    // Once only, since each pass builds on the buffers the one before left.
    BeginFrame();
    for (int pass = 0; pass < kPasses; ++pass) {
        passes[pass]();
        afterPass[pass] = ReadBuffers(width, height);
    }
}

ShadowCover CoverOfNextFrame(int width, int height)
{
    ShadowCover cover;
    BeginFrame();
    MarkFloor();
    // Must be read before the clear below wipes the floor's marks.
    cover.m_floor = ReadBuffers(width, height).m_stencil;
    // The shadow pass as it is, but counting: the stencil starts at 0, the test
    // always passes and every fragment adds one (DrawShadow's GL_INCR, with the
    // depth test off). Colour writes are still off from MarkFloor.
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    DrawShadow();
    cover.m_faces = ReadBuffers(width, height).m_stencil;
    // Read after drawing, so it is this frame's angle, not the one StepToFrame left.
    cover.m_angle = g_angle;
    RestoreFrameState();
    return cover;
}

Image ShadowWithoutStencil(int width, int height)
{
    BeginFrame();
    MarkFloor();
    PaintFloor();
    // Only now, so the floor is still painted as in the real frame.
    glDisable(GL_STENCIL_TEST);
    DrawShadow();
    Image colour = ReadBuffers(width, height).m_colour;
    RestoreFrameState();
    return colour;
}

Image StencilPicture(const std::vector<unsigned char>& stencil, int width, int height, int factor)
{
    Image picture(width / factor, height / factor, kPaper);
    for (int y = 0; y < picture.m_height; ++y) {
        for (int x = 0; x < picture.m_width; ++x) {
            // Picks one value instead of averaging, as a mean would be no stencil value. With
            // width 640 and factor 2, (3, 1) reads index 1286.
            const unsigned value = stencil[static_cast<size_t>(y) * factor * width + static_cast<size_t>(x) * factor];
            std::copy_n(kStencilColours[value < 3 ? value : 0], 3, picture.At(x, y));
        }
    }
    return picture;
}

Image FacesPicture(const ShadowCover& cover, int width, int height, int factor)
{
    Image picture(width / factor, height / factor, kPaper);
    auto floorAt = [&](int x, int y) {
        return cover.m_floor[static_cast<size_t>(y) * factor * width + static_cast<size_t>(x) * factor] == 1;
    };
    for (int y = 0; y < picture.m_height; ++y) {
        for (int x = 0; x < picture.m_width; ++x) {
            const unsigned faces =
                cover.m_faces[static_cast<size_t>(y) * factor * width + static_cast<size_t>(x) * factor];
            std::copy_n(kFaceColours[std::min(faces, 3u)], 3, picture.At(x, y));
            // Neighbours are factor buffer pixels away. The picture's border is no edge, so a
            // floor running off it gets no line there.
            const bool edge =
                floorAt(x, y) && ((x > 0 && !floorAt(x - 1, y)) || (x + 1 < picture.m_width && !floorAt(x + 1, y)) ||
                                  (y > 0 && !floorAt(x, y - 1)) || (y + 1 < picture.m_height && !floorAt(x, y + 1)));
            if (edge)
                std::copy_n(kFloorEdge, 3, picture.At(x, y));
        }
    }
    return picture;
}
