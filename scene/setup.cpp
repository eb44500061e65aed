// One-time scene state: clear colour, light 0's colours, the enables, the
// texture environment, both textures, the blend function and the shadow matrix.
// Relies on a current GL context (without one only the matrix and the file reads
// happen); it checks nothing and never runs again, so the frame may rely on it.
#include "scene.h"

#include "bitmap.h"

const GLfloat g_lightAmbient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat g_lightDiffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
const GLfloat g_lightSpecular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
// Casts the shadow only: GL_LIGHT0 keeps its initial direction along the view.
const GLfloat g_lightPosition[4] = {2.0f, 3.1f, 2.0f, 1.0f};
const GLfloat g_floorPlane[4] = {0.0f, 1.0f, 0.0f, 0.0f};

GLfloat g_shadowMatrix[16];
// glGenTextures leaves its output untouched without a context: start from 0.
GLuint g_floorTexture = 0;
GLuint g_cubeTexture = 0;

void InitScene()
{
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);

    glLightfv(GL_LIGHT0, GL_DIFFUSE, g_lightDiffuse);
    glLightfv(GL_LIGHT0, GL_SPECULAR, g_lightSpecular);
    glLightfv(GL_LIGHT0, GL_AMBIENT, g_lightAmbient);

    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);

    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, static_cast<GLfloat>(GL_MODULATE));

    CreateTexture("marble.bmp", &g_floorTexture);
    CreateTexture("cubetexture.bmp", &g_cubeTexture);

    // Only the shadow pass enables blending, around the shadow alone.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    MakeShadowMatrix(g_shadowMatrix, g_lightPosition, g_floorPlane);
}
