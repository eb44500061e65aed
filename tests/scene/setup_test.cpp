// InitScene on a hidden GL context: the state every frame relies on, and that a
// missing floor texture takes nothing else down with it.
#include "gl_context.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

const GLfloat kSceneShadowMatrix[16] = {3.1f, 0, 0, 0, -2, 0, -2, -1, 0, 0, 3.1f, 0, 0, 0, 0, 3.1f};

GLint TextureWidth(GLuint texture)
{
    glBindTexture(GL_TEXTURE_2D, texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

void ExpectVec4(const GLfloat (&expected)[4], GLenum light, GLenum what, const char* name)
{
    GLfloat got[4] = {-1, -1, -1, -1};
    glGetLightfv(light, what, got);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(expected[i], got[i]) << name << "[" << i << "]";
}

void ExpectShadowMatrixAndBlendFunction()
{
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kSceneShadowMatrix[i], g_shadowMatrix[i]) << "g_shadowMatrix[" << i << "]";
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(GL_SRC_ALPHA, source);
    EXPECT_EQ(GL_ONE_MINUS_SRC_ALPHA, destination);
}

class InitSceneTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(OpenTestGLContext());
        // The window's defaults came first and cleared to half alpha.
        glClearColor(0, 0, 0, 0.5f);
        for (GLfloat& f : g_shadowMatrix)
            f = -99;
        g_floorTexture = 0;
        g_cubeTexture = 0;
    }
    // A fresh context per test: GL state must not leak from one case into the next.
    void TearDown() override { CloseTestGLContext(); }
};

TEST_F(InitSceneTest, LeavesTheStateEveryFrameReliesOn)
{
    InitScene();

    GLfloat clear[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    const GLfloat transparentBlack[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(transparentBlack[i], clear[i]) << "clear colour[" << i << "] (the defaults' 0.5 alpha must go)";

    struct Enable {
        GLenum cap;
        const char* name;
        bool on;
    };
    const Enable enables[] = {
        {GL_LIGHTING, "GL_LIGHTING", true},
        {GL_LIGHT0, "GL_LIGHT0", true},
        {GL_DEPTH_TEST, "GL_DEPTH_TEST", true},
        {GL_TEXTURE_2D, "GL_TEXTURE_2D", true},
        {GL_BLEND, "GL_BLEND", false},
        {GL_COLOR_MATERIAL, "GL_COLOR_MATERIAL", false},
        {GL_STENCIL_TEST, "GL_STENCIL_TEST", false},
        {GL_CULL_FACE, "GL_CULL_FACE", false},
    };
    for (const Enable& e : enables)
        EXPECT_EQ(e.on, static_cast<bool>(glIsEnabled(e.cap))) << e.name;

    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(GL_MODULATE, envMode);

    ExpectVec4({0.2f, 0.2f, 0.2f, 1}, GL_LIGHT0, GL_AMBIENT, "ambient");
    ExpectVec4({1, 1, 1, 1}, GL_LIGHT0, GL_DIFFUSE, "diffuse");
    ExpectVec4({1, 1, 1, 1}, GL_LIGHT0, GL_SPECULAR, "specular");
    // Only colours are set: light 0 keeps shining along the view.
    ExpectVec4({0, 0, 1, 0}, GL_LIGHT0, GL_POSITION, "position");
    // Nor is any light-model value: a brighter scene ambient washes the whole
    // frame out, a local viewer moves the floor's highlights (GL's initial values).
    GLfloat sceneAmbient[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_LIGHT_MODEL_AMBIENT, sceneAmbient);
    const GLfloat initialAmbient[4] = {0.2f, 0.2f, 0.2f, 1};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(initialAmbient[i], sceneAmbient[i]) << "light-model ambient[" << i << "]";
    GLboolean localViewer = GL_TRUE;
    glGetBooleanv(GL_LIGHT_MODEL_LOCAL_VIEWER, &localViewer);
    EXPECT_FALSE(localViewer) << "GL_LIGHT_MODEL_LOCAL_VIEWER";

    ExpectShadowMatrixAndBlendFunction();

    // Floor first, cube second, the cube's left bound; both carry an image.
    EXPECT_NE(0u, g_floorTexture);
    EXPECT_NE(0u, g_cubeTexture);
    EXPECT_NE(g_floorTexture, g_cubeTexture);
    EXPECT_LT(g_floorTexture, g_cubeTexture) << "marble.bmp is made first";
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLint>(g_cubeTexture), bound);
    EXPECT_GT(TextureWidth(g_floorTexture), 0) << "marble.bmp did not reach the floor texture";
    EXPECT_GT(TextureWidth(g_cubeTexture), 0) << "cubetexture.bmp did not reach the cube texture";
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}

// Runs in a scratch folder that holds cubetexture.bmp alone.
TEST_F(InitSceneTest, MissingMarbleStillSetsUpCubeTextureBlendAndShadow)
{
    namespace fs = std::filesystem;
    const fs::path previous = fs::current_path();
    const fs::path folder = fs::temp_directory_path() / ("umbracast-scene-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::error_code error;
    fs::copy_file("cubetexture.bmp", folder / "cubetexture.bmp", fs::copy_options::overwrite_existing, error);
    ASSERT_FALSE(error) << "run from the folder with the generated textures: " << error.message();
    fs::current_path(folder);

    InitScene();

    fs::current_path(previous);
    fs::remove_all(folder);

    EXPECT_NE(0u, g_floorTexture) << "the floor still gets a (deletable) name";
    EXPECT_TRUE(glIsTexture(g_floorTexture));
    EXPECT_EQ(0, TextureWidth(g_floorTexture)) << "no image without marble.bmp";
    EXPECT_GT(TextureWidth(g_cubeTexture), 0) << "cubetexture.bmp was not loaded";
    ExpectShadowMatrixAndBlendFunction();
}

// Without a current context the GL calls do nothing, but the matrix is still made.
TEST(InitSceneWithoutContext, StillComputesTheShadowMatrix)
{
    for (GLfloat& f : g_shadowMatrix)
        f = -99;
    InitScene();
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(kSceneShadowMatrix[i], g_shadowMatrix[i]) << "g_shadowMatrix[" << i << "]";
}

} // namespace
