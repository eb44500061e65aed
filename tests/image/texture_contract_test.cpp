// What bitmap.h tells a caller of CreateTexture beyond the upload itself: a
// name already in the variable is neither deleted nor reused, also when the
// new file is missing.
#include "bitmap.h"
#include "bmp_builder.h"
#include "gl_context.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

GLint LevelWidth()
{
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    return width;
}

std::string WriteFile(const std::string& tag, const BmpFile& file)
{
    const std::string path =
        testing::TempDir() + "umbracast_texture_contract_" + std::to_string(getpid()) + "_" + tag + ".bmp";
    EXPECT_TRUE(WriteBytes(path, Serialise(file))) << path;
    return path;
}

} // namespace

// A missing file still gets a new name: the one the variable held keeps its
// texture and its image (a file that loads: Texture.NameHeldBeforeTheCallIsNotDeleted).
TEST(TextureContract, ANameInTheVariableOutlivesAMissingFile)
{
    ASSERT_TRUE(OpenTestGLContext()) << "no GL context (DISPLAY set?)";
    const std::string wide = WriteFile("wide", Bmp24(8, 2));

    GLuint name = 0;
    CreateTexture(wide.c_str(), &name);
    const GLuint held = name;
    CreateTexture("no-such-file.bmp", &name);
    EXPECT_NE(held, name);
    EXPECT_EQ(0, LevelWidth()) << "the new name is bound, without an image";
    ASSERT_TRUE(glIsTexture(held)) << "the name the variable held was deleted";
    glBindTexture(GL_TEXTURE_2D, held);
    EXPECT_EQ(8, LevelWidth()) << "the held texture lost its image";

    const GLuint names[] = {held, name};
    glDeleteTextures(2, names);
    std::remove(wide.c_str());
    CloseTestGLContext();
}
