// What bitmap.h tells a caller of CreateTexture beyond the upload itself: a
// name already in the variable is neither deleted nor reused, whether the new
// file loads or not.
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

TEST(TextureContract, ANameInTheVariableIsNeitherDeletedNorReused)
{
    ASSERT_TRUE(OpenTestGLContext()) << "no GL context (DISPLAY set?)";
    const std::string wide = WriteFile("wide", Bmp24(8, 2));
    const std::string small = WriteFile("small", Bmp24(4, 4));

    GLuint name = 0;
    CreateTexture(wide.c_str(), &name);
    const GLuint first = name;
    CreateTexture(small.c_str(), &name);
    EXPECT_NE(first, name);
    EXPECT_EQ(4, LevelWidth()) << "the new name is bound";
    ASSERT_TRUE(glIsTexture(first)) << "the name the variable held was deleted";
    glBindTexture(GL_TEXTURE_2D, first);
    EXPECT_EQ(8, LevelWidth()) << "the first texture lost its image";

    // Missing file, same variable: again a fresh name, the last one kept.
    const GLuint second = name;
    CreateTexture("no-such-file.bmp", &name);
    EXPECT_NE(second, name);
    EXPECT_TRUE(glIsTexture(second));
    EXPECT_EQ(0, LevelWidth());

    const GLuint names[] = {first, second, name};
    glDeleteTextures(3, names);
    std::remove(wide.c_str());
    std::remove(small.c_str());
    CloseTestGLContext();
}
