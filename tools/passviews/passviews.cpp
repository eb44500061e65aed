#include "passviews.h"

#include "app.h"

#include <GL/gl.h>

#include <algorithm>

#ifndef GL_CLAMP_TO_EDGE
#define GL_CLAMP_TO_EDGE 0x812F
#endif

const unsigned char kPaper[3] = {0xFF, 0xFF, 0xFF};
const unsigned char kStencilColours[3][3] = {{0x40, 0x40, 0x40}, {0x56, 0xB4, 0xE9}, {0xE6, 0x9F, 0x00}};
const unsigned char kFaceColours[4][3] = {
    {0x40, 0x40, 0x40}, {0xF0, 0xE4, 0x42}, {0xE6, 0x9F, 0x00}, {0xD5, 0x5E, 0x00}};
const unsigned char kFloorEdge[3] = {0xFF, 0xFF, 0xFF};

namespace {

GLuint g_imageTexture = 0;

// A quad over the whole viewport in window coordinates, the matrices kept as
// they were; textured, its texture's first row at the window's top. The corners
// in glVertex3f, the form the page's GL is mended for (a texture coordinate
// kept for its vertex).
void WindowQuad(int width, int height, bool textured)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    const GLfloat corners[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (const auto& corner : corners) {
        if (textured)
            glTexCoord2f(corner[0], 1.0f - corner[1]);
        glVertex3f(corner[0] * static_cast<GLfloat>(width), corner[1] * static_cast<GLfloat>(height), 0.0f);
    }
    glEnd();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

#ifdef __EMSCRIPTEN__
// WebGL reads colour as RGBA only.
void ReadRgb(int width, int height, std::vector<unsigned char>* rgb)
{
    std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (size_t i = 0; i < rgb->size() / 3; ++i)
        std::copy_n(&rgba[i * 4], 3, &(*rgb)[i * 3]);
}

// The highest stencil value told apart; any above it reads as this one.
const int kHighestStencilRead = 15;

// WebGL reads no stencil buffer. Each value is drawn over the whole window in
// a red of its own where the stencil test finds it, the colour read back, and
// the colour buffer (rgb, bottom row first, as read) drawn back as it was.
// Depth and stencil are left alone, and the state as the passes leave it.
void ReadStencilByDrawing(int width, int height, const std::vector<unsigned char>& rgb,
                          std::vector<unsigned char>* stencil)
{
    GLboolean colourMask[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    GLint func = 0, ref = 0, valueMask = 0, fail = 0, depthFail = 0, depthPass = 0;
    glGetIntegerv(GL_STENCIL_FUNC, &func);
    glGetIntegerv(GL_STENCIL_REF, &ref);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &valueMask);
    glGetIntegerv(GL_STENCIL_FAIL, &fail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &depthFail);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &depthPass);
    // The page's GL answers glIsEnabled for WebGL's own switches only; the
    // others are as every pass but the shadow's leaves them (texturing, lighting
    // and the depth test on, blending off), and the views read no buffers
    // inside the shadow pass.
    const GLboolean stencilTest = glIsEnabled(GL_STENCIL_TEST);

    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glEnable(GL_STENCIL_TEST);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    for (int value = kHighestStencilRead; value >= 0; --value) {
        // The highest first, over everything; each lower one where it is.
        glStencilFunc(value == kHighestStencilRead ? GL_LEQUAL : GL_EQUAL, value, ~0u);
        glColor4ub(static_cast<GLubyte>(value), 0, 0, 255);
        WindowQuad(width, height, false);
    }
    std::vector<unsigned char> red(static_cast<size_t>(width) * height * 3);
    ReadRgb(width, height, &red);
    for (size_t i = 0; i < stencil->size(); ++i)
        (*stencil)[i] = red[i * 3];

    glDisable(GL_STENCIL_TEST);
    glEnable(GL_TEXTURE_2D);
    Image colour(width, height, kPaper);
    for (int y = 0; y < height; ++y)
        std::copy_n(&rgb[static_cast<size_t>(height - 1 - y) * width * 3], width * 3, colour.At(0, y));
    DrawImage(colour, width, height);

    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
    glStencilFunc(static_cast<GLenum>(func), ref, static_cast<GLuint>(valueMask));
    glStencilOp(static_cast<GLenum>(fail), static_cast<GLenum>(depthFail), static_cast<GLenum>(depthPass));
    if (stencilTest)
        glEnable(GL_STENCIL_TEST);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}
#endif

} // namespace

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
#ifndef __EMSCRIPTEN__
    // A page reads where it draws; its GL has no glReadBuffer.
    glReadBuffer(GL_BACK);
#endif
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    ReadRgb(width, height, &rgb);
    ReadStencilByDrawing(width, height, rgb, &stencil);
#else
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glReadPixels(0, 0, width, height, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
#endif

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

void RunPass(int pass)
{
    void (*const passes[kPasses])() = {MarkFloor, PaintFloor, DrawShadow, DrawLitCube};
    passes[pass]();
}

void DrawShadowWithoutStencil()
{
    glDisable(GL_STENCIL_TEST);
    DrawShadow();
}

void DrawPasses(int width, int height, Buffers afterPass[kPasses])
{
    BeginFrame();
    for (int pass = 0; pass < kPasses; ++pass) {
        RunPass(pass);
        afterPass[pass] = ReadBuffers(width, height);
    }
}

ShadowCover CoverOfNextFrame(int width, int height)
{
    ShadowCover cover;
    BeginFrame();
    MarkFloor();
    cover.m_floor = ReadBuffers(width, height).m_stencil;
    // The shadow pass as it is, but counting: the stencil starts at 0, the test
    // always passes and every fragment adds one (DrawShadow's GL_INCR, with the
    // depth test off). Colour writes are still off from MarkFloor.
    glClear(GL_STENCIL_BUFFER_BIT);
    glStencilFunc(GL_ALWAYS, 0, ~0u);
    DrawShadow();
    cover.m_faces = ReadBuffers(width, height).m_stencil;
    cover.m_angle = g_angle;
    RestoreFrameState();
    return cover;
}

Image ShadowWithoutStencil(int width, int height)
{
    BeginFrame();
    MarkFloor();
    PaintFloor();
    DrawShadowWithoutStencil();
    Image colour = ReadBuffers(width, height).m_colour;
    RestoreFrameState();
    return colour;
}

Image StencilPicture(const std::vector<unsigned char>& stencil, int width, int height, int factor)
{
    Image picture(width / factor, height / factor, kPaper);
    for (int y = 0; y < picture.m_height; ++y) {
        for (int x = 0; x < picture.m_width; ++x) {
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
            const bool edge =
                floorAt(x, y) && ((x > 0 && !floorAt(x - 1, y)) || (x + 1 < picture.m_width && !floorAt(x + 1, y)) ||
                                  (y > 0 && !floorAt(x, y - 1)) || (y + 1 < picture.m_height && !floorAt(x, y + 1)));
            if (edge)
                std::copy_n(kFloorEdge, 3, picture.At(x, y));
        }
    }
    return picture;
}

// A texture of the picture's own size drawn with nearest sampling on a quad
// whose corners are the window's, so each pixel's centre samples its own
// texel's centre.
void DrawImage(const Image& picture, int width, int height)
{
    if (!g_imageTexture)
        glGenTextures(1, &g_imageTexture);
    glBindTexture(GL_TEXTURE_2D, g_imageTexture);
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
    WindowQuad(width, height, true);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
}
