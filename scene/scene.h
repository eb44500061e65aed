// The scene: one-time GL setup (lights, enables, texture environment, the two
// textures, blend function, shadow matrix), the planar shadow matrix, and the
// floor and cube geometry. Needs a current GL context for everything but
// MakeShadowMatrix, which is pure arithmetic.
#pragma once

#include "win32.h"

#include <GL/gl.h>

extern const GLfloat g_lightAmbient[4];
extern const GLfloat g_lightDiffuse[4];
extern const GLfloat g_lightSpecular[4];
extern const GLfloat g_lightPosition[4];
extern const GLfloat g_floorPlane[4];
extern const GLfloat g_floorMaterial[4];
extern const GLfloat g_cubeMaterial[4];

extern GLfloat g_shadowMatrix[16];
extern GLuint g_floorTexture;
extern GLuint g_cubeTexture;

// Column-major dot(P, L)·I − L·Pᵀ: flattens geometry onto the plane along rays from the light.
void MakeShadowMatrix(GLfloat destination[16], const GLfloat light[4], const GLfloat plane[4]);
void InitScene();
void DrawFloor(GLfloat x, GLfloat y, GLfloat z);
void DrawCube(GLfloat x, GLfloat y, GLfloat z);
