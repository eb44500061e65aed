// The repairs of the browser's GL emulation, each shown on a real frame: the
// calls the system makes, drawn and read back before the swap, against what
// GL (Mesa, Windows) draws for them. Removing a repair fails its case (or, for
// a call the emulation lacks or throws on, the program itself).
#include "bitmap.h"
#include "web_check.h"

#include <GL/glu.h>

#include <cmath>

namespace {

GLContextWindow g_window;

const int kWidth = 640;
const int kHeight = 480;
// GL's defaults: light model ambient 0.2, material ambient 0.2 and diffuse
// 0.8, light 0 diffuse 1 along the view. A face towards the viewer is lit
// 0.04 + 0.8; a face away gets the ambient part alone.
const Rgb kLitDefault = {214, 214, 214};
const Rgb kAmbientDefault = {10, 10, 10};

// Identity matrices and a clear back buffer, with lighting on and nothing else.
void Reset()
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const GLfloat ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const GLfloat diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, black);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    while (glGetError() != GL_NO_ERROR) {
    }
}

// A quad from (x0, y0) to (x1, y1) in normalised device coordinates, the
// whole texture on it, texture coordinates given before each vertex.
void QuadVertices(float x0, float y0, float x1, float y1)
{
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(x0, y0, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(x1, y0, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(x1, y1, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(x0, y1, 0.0f);
}

void FullQuad()
{
    glBegin(GL_QUADS);
    glNormal3f(0.0f, 0.0f, 1.0f);
    QuadVertices(-1.0f, -1.0f, 1.0f, 1.0f);
    glEnd();
}

// A 2 x 2 texture of one texel's colour, bound, with nearest filtering.
GLuint MakeTexture(GLint internalFormat, GLenum format, const unsigned char* texel, int components)
{
    unsigned char pixels[4 * 4];
    for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < components; ++k)
            pixels[i * components + k] = texel[k];
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, 2, 2, 0, format, GL_UNSIGNED_BYTE, pixels);
    glEnable(GL_TEXTURE_2D);
    return texture;
}

Rgb Centre()
{
    return ReadPixel(kWidth / 2, kHeight / 2);
}

bool ReportColour(const char* name, Rgb got, Rgb want, int tolerance)
{
    return Check(name, Near(got, want, tolerance), "got %d,%d,%d, want %d,%d,%d (within %d)", got.r, got.g, got.b,
                 want.r, want.g, want.b, tolerance);
}

// A normal given once stands for every vertex after it, inside glBegin or
// before it, as the floor (one normal, 560 vertices) and the cube (one a face) rely on.
void NormalGivenOnce()
{
    struct Case {
        const char* name;
        bool beforeBegin;
        float z;
        Rgb want;
    };
    const Case cases[] = {
        {"normal once inside glBegin, towards the light, lights both quads", false, 1.0f, kLitDefault},
        {"normal once inside glBegin, away from the light, leaves both quads ambient", false, -1.0f, kAmbientDefault},
        {"normal before glBegin stands for the quads inside", true, 1.0f, kLitDefault},
    };
    for (const Case& c : cases) {
        Reset();
        if (c.beforeBegin)
            glNormal3f(0.0f, 0.0f, c.z);
        glBegin(GL_QUADS);
        if (!c.beforeBegin)
            glNormal3f(0.0f, 0.0f, c.z);
        QuadVertices(-1.0f, -1.0f, 0.0f, 1.0f);
        QuadVertices(0.0f, -1.0f, 1.0f, 1.0f);
        glEnd();
        Rgb left = ReadPixel(kWidth / 4, kHeight / 2);
        Rgb right = ReadPixel(3 * kWidth / 4, kHeight / 2);
        Check(c.name, Near(left, c.want, 3) && Near(right, c.want, 3), "left %d,%d,%d right %d,%d,%d, want %d,%d,%d",
              left.r, left.g, left.b, right.r, right.g, right.b, c.want.r, c.want.g, c.want.b);
    }
}

// GL_AMBIENT_AND_DIFFUSE sets both: a face towards the light shows the
// diffuse colour, one away from it the ambient colour (0.2 of the material).
void AmbientAndDiffuse()
{
    struct Case {
        const char* name;
        float z;
        Rgb want;
    };
    const Case cases[] = {
        {"GL_AMBIENT_AND_DIFFUSE sets the diffuse colour", 1.0f, {0, 0, 255}},
        {"GL_AMBIENT_AND_DIFFUSE sets the ambient colour", -1.0f, {0, 0, 51}},
    };
    const GLfloat blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (const Case& c : cases) {
        Reset();
        glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, blue);
        glBegin(GL_QUADS);
        glNormal3f(0.0f, 0.0f, c.z);
        QuadVertices(-1.0f, -1.0f, 1.0f, 1.0f);
        glEnd();
        ReportColour(c.name, Centre(), c.want, 3);
    }
}

// glMaterialf sets the shininess: a normal 30 degrees off the half vector
// gives a specular term of cos(30)^shininess.
void MaterialShininess()
{
    const float kTilt = 0.5235988f;
    const float exponents[] = {1.0f, 8.0f, 100.0f};
    const char* names[] = {"glMaterialf shininess 1", "glMaterialf shininess 8", "glMaterialf shininess 100"};
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        Reset();
        glMaterialfv(GL_FRONT, GL_AMBIENT, black);
        glMaterialfv(GL_FRONT, GL_DIFFUSE, black);
        glMaterialfv(GL_FRONT, GL_SPECULAR, white);
        glMaterialf(GL_FRONT, GL_SHININESS, exponents[i]);
        glBegin(GL_QUADS);
        glNormal3f(0.0f, std::sin(kTilt), std::cos(kTilt));
        QuadVertices(-1.0f, -1.0f, 1.0f, 1.0f);
        glEnd();
        int level = int(std::lround(255.0 * std::pow(std::cos(double(kTilt)), double(exponents[i]))));
        ReportColour(names[i], Centre(), Rgb{level, level, level}, 3);
    }
}

// The texture made of one colour, uploaded with an old internal format (the
// number of components) as the reader does; drawn unlit it shows its colour.
void InternalFormats()
{
    struct Case {
        const char* name;
        GLint internalFormat;
        GLenum format;
        int components;
    };
    const Case cases[] = {
        {"internal format 3 (RGB) keeps the image", 3, GL_RGB, 3},
        {"internal format 4 (RGBA) keeps the image", 4, GL_RGBA, 4},
    };
    const unsigned char texel[4] = {200, 100, 50, 255};
    for (const Case& c : cases) {
        Reset();
        glDisable(GL_LIGHTING);
        GLuint texture = MakeTexture(c.internalFormat, c.format, texel, c.components);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        FullQuad();
        ReportColour(c.name, Centre(), Rgb{200, 100, 50}, 2);
        glDeleteTextures(1, &texture);
    }
}

// A texture without an image (a missing file) leaves the surface untextured,
// lit as with texturing off; so does texture 0.
void MissingTexture()
{
    Reset();
    FullQuad();
    Rgb untextured = Centre();

    Reset();
    GLuint texture = 0;
    CreateTexture("no-such-texture.bmp", &texture);
    glEnable(GL_TEXTURE_2D);
    FullQuad();
    ReportColour("a missing texture leaves the surface untextured", Centre(), untextured, 1);
    glDeleteTextures(1, &texture);

    Reset();
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_TEXTURE_2D);
    FullQuad();
    ReportColour("texture 0 leaves the surface untextured", Centre(), untextured, 1);
}

// glTexEnvf with GL_TEXTURE_ENV_MODE takes effect: GL_REPLACE shows the
// texel whatever the lighting, GL_MODULATE multiplies it by the lit colour.
void TextureEnvironment()
{
    struct Case {
        const char* name;
        GLenum mode;
        Rgb want;
    };
    // Lit at the ambient level alone (10 of 255), modulated texels nearly vanish.
    const Case cases[] = {
        {"glTexEnvf GL_REPLACE shows the texel", GL_REPLACE, {200, 100, 50}},
        {"glTexEnvf GL_MODULATE multiplies by the lit colour", GL_MODULATE, {8, 4, 2}},
    };
    const unsigned char texel[3] = {200, 100, 50};
    for (const Case& c : cases) {
        Reset();
        GLuint texture = MakeTexture(GL_RGB, GL_RGB, texel, 3);
        glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(c.mode));
        glBegin(GL_QUADS);
        glNormal3f(0.0f, 0.0f, -1.0f);
        QuadVertices(-1.0f, -1.0f, 1.0f, 1.0f);
        glEnd();
        ReportColour(c.name, Centre(), c.want, 3);
        glDeleteTextures(1, &texture);
    }
}

// gluLookAt builds the view: a marker at the origin seen from the front lands
// at the centre, and looking to the right of it moves it left of the centre.
void LookAt()
{
    struct Case {
        const char* name;
        double centerX;
        int markerX;
    };
    const Case cases[] = {
        {"gluLookAt at the marker puts it at the centre", 0.0, kWidth / 2},
        // The origin 1/5 to the left of the view axis: tan 11.3 degrees against
        // the half width's tan(22.5 degrees) * 4/3.
        {"gluLookAt to the right of the marker puts it on the left", 1.0, 204},
    };
    for (const Case& c : cases) {
        Reset();
        glDisable(GL_LIGHTING);
        glMatrixMode(GL_PROJECTION);
        gluPerspective(45.0, double(kWidth) / kHeight, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        gluLookAt(0.0, 0.0, 5.0, c.centerX, 0.0, 0.0, 0.0, 1.0, 0.0);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glBegin(GL_QUADS);
        QuadVertices(-0.1f, -0.1f, 0.1f, 0.1f);
        glEnd();
        Rgb marker = ReadPixel(c.markerX, kHeight / 2);
        Check(c.name, Near(marker, Rgb{255, 0, 0}, 2), "at %d,%d: %d,%d,%d", c.markerX, kHeight / 2, marker.r, marker.g,
              marker.b);
    }
}

// The format's 8 stencil bits reach the canvas, and the stencil confines drawing.
void Stencil()
{
    Reset();
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    Check("the context has the format's 8 stencil bits", bits == 8, "GL_STENCIL_BITS %d", bits);

    glDisable(GL_LIGHTING);
    glEnable(GL_STENCIL_TEST);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFFu);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    glBegin(GL_QUADS);
    QuadVertices(-1.0f, -1.0f, 0.0f, 1.0f);
    glEnd();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilFunc(GL_EQUAL, 1, 0xFFFFFFFFu);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    glColor4f(0.0f, 1.0f, 0.0f, 1.0f);
    FullQuad();
    Rgb inside = ReadPixel(kWidth / 4, kHeight / 2);
    Rgb outside = ReadPixel(3 * kWidth / 4, kHeight / 2);
    Check("the stencil confines drawing to the marked half",
          Near(inside, Rgb{0, 255, 0}, 0) && Near(outside, Rgb{0, 0, 0}, 0), "inside %d,%d,%d outside %d,%d,%d",
          inside.r, inside.g, inside.b, outside.r, outside.g, outside.b);
}

// The first draws of a kind make the emulation's shader for it: lit, and lit
// and textured (no colour attribute in either), each leaves no error, as the
// same draws in GL.
void FirstDrawsLeaveNoError()
{
    const unsigned char white[3] = {255, 255, 255};
    struct Case {
        const char* name;
        bool textured;
    };
    const Case cases[] = {
        {"the first lit draw leaves no error", false},
        {"the first lit, textured draw leaves no error", true},
    };
    for (const Case& c : cases) {
        Reset();
        GLuint texture = 0;
        if (c.textured) {
            texture = MakeTexture(GL_RGB, GL_RGB, white, 3);
        }
        FullQuad();
        GLenum error = glGetError();
        Check(c.name, error == GL_NO_ERROR, "glGetError 0x%x", unsigned(error));
        glDeleteTextures(1, &texture);
    }
}

// GL_SMOOTH is what WebGL does: the window's defaults set it, and the
// emulation, which does no other, must not tell the console it is missing.
void ShadeModel()
{
    glShadeModel(GL_SMOOTH);
    GLenum error = glGetError();
    int lines = web_test_console_count();
    Check("glShadeModel GL_SMOOTH, as the window's defaults set it, leaves no error and nothing on the console",
          error == GL_NO_ERROR && lines == 0, "glGetError 0x%x, %d console lines", unsigned(error), lines);
}

// A hint WebGL lacks leaves no error, as in GL.
void Hint()
{
    Reset();
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    GLenum error = glGetError();
    Check("glHint GL_PERSPECTIVE_CORRECTION_HINT leaves no error", error == GL_NO_ERROR, "glGetError 0x%x",
          unsigned(error));
}

} // namespace

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    if (!g_window.Create("Umbracast repairs test", kWidth, kHeight, 32, false, false, hInstance, TestWndProc)) {
        Check("the window for the cases is made", false, "%s", g_window.ErrorText());
        return Finish();
    }
    FirstDrawsLeaveNoError();
    ShadeModel();
    NormalGivenOnce();
    AmbientAndDiffuse();
    MaterialShininess();
    InternalFormats();
    MissingTexture();
    TextureEnvironment();
    LookAt();
    Stencil();
    Hint();
    g_window.Swap();
    g_window.Kill();
    return Finish();
}
