// The views of a frame between its passes: what each of DrawFrame's passes
// leaves in the colour and stencil buffers, the shadow pass without the
// stencil test, how many faces of the flattened cube land on each pixel, and
// the stencil and those counts in false colour. Shared by the tools that show
// the technique, so each shows the same pixels. Needs the demo's window with a
// current context and InitScene done; every drawing call here draws the frame
// that follows g_angle, as DrawFrame would, and leaves it unpresented.
#pragma once

#include <cstddef>
#include <vector>

// Between and under the panels of a picture.
extern const unsigned char kPaper[3];
// Stencil values 0, 1 and 2 in false colour: clearly apart in hue and in
// lightness, also for colour-blind eyes.
extern const unsigned char kStencilColours[3][3];
// Faces per pixel: none, one, two, three or more; the floor's edge drawn over them.
extern const unsigned char kFaceColours[4][3];
extern const unsigned char kFloorEdge[3];

// RGB, top row first, as a PNG stores it.
struct Image {
    int m_width = 0;
    int m_height = 0;
    std::vector<unsigned char> m_rgb;

    Image() = default;
    Image(int width, int height, const unsigned char fill[3]);
    unsigned char* At(int x, int y) { return &m_rgb[(static_cast<size_t>(y) * m_width + x) * 3]; }
    const unsigned char* At(int x, int y) const { return &m_rgb[(static_cast<size_t>(y) * m_width + x) * 3]; }
};

// What a pass leaves behind, read from GL_BACK.
struct Buffers {
    Image m_colour;
    std::vector<unsigned char> m_stencil; // one byte a pixel, top row first
};

// DrawFrame's passes in its order: MarkFloor, PaintFloor, DrawShadow, DrawLitCube.
const int kPasses = 4;

// Where the shadow of a frame falls when nothing holds it to the floor or to one
// darkening: the floor's pixels, and on each pixel how many fragments of the
// flattened cube land there (one for every face that covers it).
struct ShadowCover {
    float m_angle = 0.0f;
    std::vector<unsigned char> m_floor; // stencil after MarkFloor: 1 on the floor
    std::vector<unsigned char> m_faces; // top row first
};

Buffers ReadBuffers(int width, int height);

// g_angle as it stands before the given frame of a run (frame 1 the first).
void StepToFrame(int frame);

// What DrawFrame relies on after the views' own passes: writes on, stencil
// test off, as its lit-cube pass leaves them.
void RestoreFrameState();

// BeginFrame and the frame's passes, the buffers read back after each.
void DrawPasses(int width, int height, Buffers afterPass[kPasses]);

// The next frame's shadow pass counting faces instead of drawing.
ShadowCover CoverOfNextFrame(int width, int height);

// The next frame up to its shadow pass, that pass with the stencil test
// switched off, so that it spills past the floor and darkens each pixel once
// for each face: the colour buffer after it.
Image ShadowWithoutStencil(int width, int height);

// Every factor-th stencil value in false colour, so the picture keeps exactly
// three colours.
Image StencilPicture(const std::vector<unsigned char>& stencil, int width, int height, int factor);

// Every factor-th pixel's face count in false colour, and a line along the
// floor's edge on its inner side.
Image FacesPicture(const ShadowCover& cover, int width, int height, int factor);
