// What the browser's GL emulation gets wrong for the calls the system makes,
// made right in front of it, so that the same GL calls draw the same frame as
// natively. Each entry point here takes the place of the emulation's own,
// which it reaches under another name (library_web.js):
// - Attributes are current state in GL: a normal or texture coordinate given
//   once stands for every vertex after it. The emulation writes attributes
//   into the vertex being built in call order and takes the first vertex's as
//   the layout of all, so one set before several vertices is lost (outside
//   glBegin it even throws). Here the current normal and texture coordinate
//   are kept and given again with every vertex.
// - glMaterialf is missing, and glMaterialfv throws for GL_AMBIENT_AND_DIFFUSE:
//   it is GL_AMBIENT and GL_DIFFUSE set together.
// - glTexImage2D takes the old internal formats 1 to 4 (the number of
//   components); WebGL wants the base format and leaves the texture black.
// - gluLookAt hands its arguments to its matrix code in the wrong order, so the
//   model-view matrix stays as it was: GLU's own construction instead.
// - A texture without an image is incomplete: GL then draws as if texturing
//   were off; WebGL samples black. Here 2D texturing is suspended around a
//   glBegin/glEnd whose bound texture has no image (texture unit 0, the one
//   the system uses).
// - glTexEnvf with GL_TEXTURE_ENV_MODE (an enum in a float) is ignored: it goes
//   to glTexEnvi.
// - glHint with a target WebGL lacks (GL_PERSPECTIVE_CORRECTION_HINT: WebGL
//   always interpolates in perspective) would leave GL_INVALID_ENUM behind,
//   where GL reports no error: such hints are taken and change nothing.
// - glShadeModel only warns on the console that it is not done. WebGL always
//   interpolates colours across a primitive, which is GL_SMOOTH, GL's initial
//   mode: that one is taken without a word; GL_FLAT, which is not done, still
//   reaches the emulation.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <vector>

extern "C" {
void umbracast_emu_glNormal3f(GLfloat x, GLfloat y, GLfloat z);
void umbracast_emu_glTexCoord2f(GLfloat s, GLfloat t);
void umbracast_emu_glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void umbracast_emu_glMaterialfv(GLenum face, GLenum pname, const GLfloat* params);
void umbracast_emu_glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height,
                                GLint border, GLenum format, GLenum type, const void* pixels);
void umbracast_emu_glBegin(GLenum mode);
void umbracast_emu_glEnd(void);
void umbracast_emu_glEnable(GLenum cap);
void umbracast_emu_glDisable(GLenum cap);
void umbracast_emu_glBindTexture(GLenum target, GLuint texture);
void umbracast_emu_glDeleteTextures(GLsizei n, const GLuint* textures);
void umbracast_emu_glTexEnvi(GLenum target, GLenum pname, GLint param);
void umbracast_emu_glTexEnvf(GLenum target, GLenum pname, GLfloat param);
void umbracast_emu_glHint(GLenum target, GLenum mode);
void umbracast_emu_glShadeModel(GLenum mode);
}

namespace {

// GL's initial current normal and texture coordinate; each is given with a
// vertex once the program has set it.
GLfloat g_normal[3] = {0.0f, 0.0f, 1.0f};
GLfloat g_texCoord[2] = {0.0f, 0.0f};
bool g_normalSet = false;
bool g_texCoordSet = false;

// 2D texturing as the program set it, the texture bound to it, which texture
// names hold a level-0 image, and whether texturing is suspended for the
// primitive being drawn.
bool g_texture2D = false;
GLuint g_boundTexture = 0;
std::vector<bool> g_hasImage;
bool g_textureSuspended = false;

bool HasImage(GLuint texture)
{
    return texture < g_hasImage.size() && g_hasImage[texture];
}

} // namespace

extern "C" {

void glBegin(GLenum mode)
{
    g_textureSuspended = g_texture2D && !HasImage(g_boundTexture);
    if (g_textureSuspended)
        umbracast_emu_glDisable(GL_TEXTURE_2D);
    umbracast_emu_glBegin(mode);
}

void glEnd(void)
{
    umbracast_emu_glEnd();
    if (g_textureSuspended)
        umbracast_emu_glEnable(GL_TEXTURE_2D);
    g_textureSuspended = false;
}

void glEnable(GLenum cap)
{
    if (cap == GL_TEXTURE_2D)
        g_texture2D = true;
    umbracast_emu_glEnable(cap);
}

void glDisable(GLenum cap)
{
    if (cap == GL_TEXTURE_2D)
        g_texture2D = false;
    umbracast_emu_glDisable(cap);
}

void glBindTexture(GLenum target, GLuint texture)
{
    if (target == GL_TEXTURE_2D)
        g_boundTexture = texture;
    umbracast_emu_glBindTexture(target, texture);
}

void glDeleteTextures(GLsizei n, const GLuint* textures)
{
    for (GLsizei i = 0; textures && i < n; ++i) {
        if (HasImage(textures[i]))
            g_hasImage[textures[i]] = false;
        // GL binds 0 in place of a deleted texture that was bound.
        if (textures[i] == g_boundTexture)
            g_boundTexture = 0;
    }
    umbracast_emu_glDeleteTextures(n, textures);
}

void glTexEnvf(GLenum target, GLenum pname, GLfloat param)
{
    if (pname == GL_TEXTURE_ENV_MODE)
        umbracast_emu_glTexEnvi(target, pname, GLint(param));
    else
        umbracast_emu_glTexEnvf(target, pname, param);
}

void glHint(GLenum target, GLenum mode)
{
    if (target == GL_GENERATE_MIPMAP_HINT)
        umbracast_emu_glHint(target, mode);
}

void glShadeModel(GLenum mode)
{
    if (mode != GL_SMOOTH)
        umbracast_emu_glShadeModel(mode);
}

void glNormal3f(GLfloat x, GLfloat y, GLfloat z)
{
    g_normal[0] = x;
    g_normal[1] = y;
    g_normal[2] = z;
    g_normalSet = true;
}

void glTexCoord2f(GLfloat s, GLfloat t)
{
    g_texCoord[0] = s;
    g_texCoord[1] = t;
    g_texCoordSet = true;
}

void glVertex3f(GLfloat x, GLfloat y, GLfloat z)
{
    // The same attributes in the same order for every vertex.
    if (g_normalSet)
        umbracast_emu_glNormal3f(g_normal[0], g_normal[1], g_normal[2]);
    if (g_texCoordSet)
        umbracast_emu_glTexCoord2f(g_texCoord[0], g_texCoord[1]);
    umbracast_emu_glVertex3f(x, y, z);
}

void glMaterialfv(GLenum face, GLenum pname, const GLfloat* params)
{
    if (pname == GL_AMBIENT_AND_DIFFUSE) {
        umbracast_emu_glMaterialfv(face, GL_AMBIENT, params);
        umbracast_emu_glMaterialfv(face, GL_DIFFUSE, params);
        return;
    }
    umbracast_emu_glMaterialfv(face, pname, params);
}

void glMaterialf(GLenum face, GLenum pname, GLfloat param)
{
    glMaterialfv(face, pname, &param);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void* pixels)
{
    static const GLint kBaseFormats[] = {GL_LUMINANCE, GL_LUMINANCE_ALPHA, GL_RGB, GL_RGBA};
    if (internalFormat >= 1 && internalFormat <= 4)
        internalFormat = kBaseFormats[internalFormat - 1];
    umbracast_emu_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
    if (target == GL_TEXTURE_2D && level == 0 && width > 0 && height > 0) {
        if (g_boundTexture >= g_hasImage.size())
            g_hasImage.resize(g_boundTexture + 1, false);
        g_hasImage[g_boundTexture] = true;
    }
}

void gluLookAt(GLdouble eyeX, GLdouble eyeY, GLdouble eyeZ, GLdouble centerX, GLdouble centerY, GLdouble centerZ,
               GLdouble upX, GLdouble upY, GLdouble upZ)
{
    // Forward f from the eye to the centre, side s = f x up, up u = s x f,
    // f and s normalised, in single precision as GLU computes them; then the
    // rotation into (s, u, -f) and the eye moved to the origin.
    float f[3] = {float(centerX - eyeX), float(centerY - eyeY), float(centerZ - eyeZ)};
    const float up[3] = {float(upX), float(upY), float(upZ)};
    auto normalise = [](float v[3]) {
        float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (length == 0.0f)
            return;
        v[0] /= length;
        v[1] /= length;
        v[2] /= length;
    };
    auto cross = [](const float a[3], const float b[3], float out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    normalise(f);
    float side[3];
    cross(f, up, side);
    normalise(side);
    float u[3];
    cross(side, f, u);
    // Column-major, as glMultMatrixf takes it.
    const GLfloat m[16] = {side[0], u[0], -f[0], 0.0f, side[1], u[1], -f[1], 0.0f,
                           side[2], u[2], -f[2], 0.0f, 0.0f,    0.0f, 0.0f,  1.0f};
    glMultMatrixf(m);
    glTranslatef(GLfloat(-eyeX), GLfloat(-eyeY), GLfloat(-eyeZ));
}

} // extern "C"
