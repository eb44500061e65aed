// CreateTexture on a real GL context (Mesa under Xvfb): names, binding, the
// four parameters, the image read back with glGetTexImage, the files that
// must leave the texture without an image, and the pixels freed either way.
#include "bitmap.h"
#include "bmp_builder.h"
#include "gl_context.h"
#include "malloc_probe.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

// Runs CreateTexture on files written for the purpose and asks GL what became of them. The fixture
// opens a context per test and keeps the paths that Write hands out, so TearDown can remove the
// files before closing the context. The small query helpers read whichever texture is bound to
// GL_TEXTURE_2D, so a test must bind a texture before asking about it. Tests that check for leaked
// pixels put the allocation probe around the call alone and read its count afterwards.
class Texture : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(OpenTestGLContext()) << "no GL context (DISPLAY set?)"; }
    void TearDown() override
    {
        // TearDown runs after a failed ASSERT as well, so the files go away even when a test stops
        // halfway.
        for (const std::string& path : m_paths)
            std::remove(path.c_str());
        CloseTestGLContext();
    }

    std::string Write(const std::string& tag, const Bytes& bytes)
    {
        const std::string path =
            testing::TempDir() + "umbracast_texture_" + std::to_string(getpid()) + "_" + tag + ".bmp";
        // Noted before the write, so a file left incomplete by a failed write is removed too.
        m_paths.push_back(path);
        EXPECT_TRUE(WriteBytes(path, bytes)) << path;
        return path;
    }

    std::vector<std::string> m_paths;
};

GLint TexParameter(GLenum name)
{
    // GL leaves the variable alone when a query fails, so -1 shows up as a mismatch instead of
    // passing for a real value.
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
    return value;
}

GLint LevelParameter(GLenum name)
{
    GLint value = -1;
    // Level 0 of a texture that never got an image reports width 0, which is how the tests below
    // recognise a refused or missing file.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, name, &value);
    return value;
}

GLint BoundTexture()
{
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    return bound;
}

void ExpectRepeatAndLinear(const char* what)
{
    EXPECT_EQ(GL_REPEAT, TexParameter(GL_TEXTURE_WRAP_S)) << what;
    EXPECT_EQ(GL_REPEAT, TexParameter(GL_TEXTURE_WRAP_T)) << what;
    EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_MAG_FILTER)) << what;
    EXPECT_EQ(GL_LINEAR, TexParameter(GL_TEXTURE_MIN_FILTER)) << what;
}

TEST_F(Texture, TwoCallsGiveTwoNamesAndLeaveTheSecondBound)
{
    const std::string first = Write("first", Serialise(Bmp24(4, 4)));
    const std::string second = Write("second", Serialise(Bmp24(8, 2)));
    GLuint floor = 0, cube = 0;
    CreateTexture(first.c_str(), &floor);
    CreateTexture(second.c_str(), &cube);

    EXPECT_NE(0u, floor);
    EXPECT_NE(0u, cube);
    EXPECT_NE(floor, cube);
    EXPECT_EQ(static_cast<GLint>(cube), BoundTexture());
    EXPECT_EQ(8, LevelParameter(GL_TEXTURE_WIDTH)) << "the bound texture holds the second file";
    EXPECT_EQ(2, LevelParameter(GL_TEXTURE_HEIGHT));
    ExpectRepeatAndLinear("second texture");
    // The second call left its own texture bound; without this bind the checks below would read
    // the 8 x 2 image again.
    glBindTexture(GL_TEXTURE_2D, floor);
    EXPECT_EQ(4, LevelParameter(GL_TEXTURE_WIDTH));
    ExpectRepeatAndLinear("first texture");
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// The caller's variable may still hold a texture it made before: that texture
// keeps its name and its image, and the call writes a new name over the old.
TEST_F(Texture, NameHeldBeforeTheCallIsNotDeleted)
{
    const std::string first = Write("held", Serialise(Bmp24(4, 4)));
    const std::string second = Write("over", Serialise(Bmp24(8, 2)));
    GLuint held = 0;
    CreateTexture(first.c_str(), &held);
    ASSERT_NE(0u, held);

    // Works on a copy, because the call overwrites the variable and the old name is still needed
    // for the comparison and the later bind.
    GLuint name = held;
    CreateTexture(second.c_str(), &name);
    EXPECT_NE(held, name) << "the new texture took the name of the one the variable held";
    EXPECT_TRUE(glIsTexture(held)) << "the texture the variable held was deleted";
    glBindTexture(GL_TEXTURE_2D, held);
    EXPECT_EQ(4, LevelParameter(GL_TEXTURE_WIDTH)) << "the held texture lost its image";
    glBindTexture(GL_TEXTURE_2D, name);
    EXPECT_EQ(8, LevelParameter(GL_TEXTURE_WIDTH));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

TEST_F(Texture, FileOf256SquareUploadsUnflippedThreeComponents)
{
    const std::string path = Write("square", Serialise(Bmp24(256, 256)));
    GLuint name = 0;
    // Recording starts after the file is written, so the count covers the blocks allocated during
    // CreateTexture and nothing from the set-up.
    StartRecordingAllocations();
    CreateTexture(path.c_str(), &name);
    StopRecordingAllocations();
    EXPECT_EQ(0u, RecordedBlocksStillLive()) << "the pixels read from the file were not freed after the upload";

    ASSERT_EQ(256, LevelParameter(GL_TEXTURE_WIDTH));
    ASSERT_EQ(256, LevelParameter(GL_TEXTURE_HEIGHT));
    EXPECT_EQ(0, LevelParameter(GL_TEXTURE_ALPHA_SIZE)) << "three components, no alpha";
    // Together with the missing alpha, blue bits rule out a one-component format, which would also
    // report no alpha.
    EXPECT_GT(LevelParameter(GL_TEXTURE_BLUE_SIZE), 0);

    const Bytes expected = ExpectedRgb24(256, 256);
    Bytes image(expected.size(), 0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
    for (int t = 0; t < 256; ++t) {
        // 768 is 256 x 3, already a multiple of 4, so the default pack alignment adds no bytes
        // between the rows read back. Comparing row by row lets a failure name the first row that
        // differs.
        const Bytes want(expected.begin() + t * 768, expected.begin() + (t + 1) * 768);
        const Bytes got(image.begin() + t * 768, image.begin() + (t + 1) * 768);
        ASSERT_EQ(want, got) << "texel row t = " << t << " is not stored row " << t << ": first texel expected "
                             << int(want[0]) << "," << int(want[1]) << "," << int(want[2]) << " got " << int(got[0])
                             << "," << int(got[1]) << "," << int(got[2]);
    }
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Width 5 carries one fill byte per row: GL must step rows as the file does
// and every texel must come out in its own colour, also when the block lacks
// the last row's fill byte (GL does not read it).
TEST_F(Texture, RowsWithFillBytesKeepTheirColours)
{
    // Width 5 has a stride of 16, so three rows make 48 bytes. The second round drops one, leaving
    // 47: the last row still has its 15 pixel bytes and lacks just the fill byte.
    for (std::uint32_t missing : {0u, 1u}) {
        BmpFile file = Bmp24(5, 3);
        file.sizeImage -= missing;
        file.block.resize(file.sizeImage);
        const std::string path = Write("fill" + std::to_string(missing), Serialise(file));
        GLuint name = 0;
        CreateTexture(path.c_str(), &name);
        ASSERT_EQ(5, LevelParameter(GL_TEXTURE_WIDTH)) << "block of " << file.sizeImage << " bytes";

        Bytes image(5 * 3 * 3, 0);
        // The buffer holds 45 bytes, three tight rows of 15. With the default alignment of 4 GL
        // would step 16 bytes per row and end at 32 + 15 = 47, past the end of the buffer.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, image.data());
        for (int t = 0; t < 3; ++t) {
            for (int s = 0; s < 5; ++s) {
                const Rgb want = TestColour(s, t);
                const std::uint8_t* got = &image[(t * 5 + s) * 3];
                EXPECT_TRUE(got[0] == want.r && got[1] == want.g && got[2] == want.b)
                    << "block of " << file.sizeImage << " bytes, texel (" << s << ", " << t << ") expected "
                    << int(want.r) << "," << int(want.g) << "," << int(want.b) << " got " << int(got[0]) << ","
                    << int(got[1]) << "," << int(got[2]);
            }
        }
        glDeleteTextures(1, &name);
    }
}

TEST_F(Texture, MissingFileLeavesDeletableNameWithoutImage)
{
    GLuint name = 0;
    CreateTexture("no-such-file.bmp", &name);

    ASSERT_NE(0u, name);
    EXPECT_EQ(static_cast<GLint>(name), BoundTexture());
    // A generated name becomes a texture object when it is first bound, so this holds without any
    // image; after the deletion below the same query must turn false.
    EXPECT_TRUE(glIsTexture(name));
    EXPECT_EQ(0, LevelParameter(GL_TEXTURE_WIDTH));
    ExpectRepeatAndLinear("texture of a missing file");
    glDeleteTextures(1, &name);
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

// Files the reader accepts but whose block is not what GL would read: the
// texture must stay without an image, as for a missing file.
struct RefusedUpload {
    // Becomes part of the test's name and of its file's name, so it must be unique in the list and
    // made of letters, digits or underscores.
    const char* name;
    BmpFile file;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const RefusedUpload& c, std::ostream* os)
{
    *os << c.name;
}

// Takes the file by value, so the edit changes a private copy that is then returned; the lambdas
// capture nothing and therefore convert to the plain function pointer.
BmpFile Edited(BmpFile file, void (*edit)(BmpFile*))
{
    edit(&file);
    return file;
}

std::vector<RefusedUpload> RefusedUploads()
{
    // An honest 4 x 4 file has a stride of 12 and a block of 48 bytes. The first two cases change
    // just the declared size, to 0 and to one byte below 48, while the stored block keeps its
    // length. TopDown needs no edit: a height of -4 gives the same four rows with a negative
    // header field.
    return {
        {"SizeImageZero", Edited(Bmp24(4, 4), [](BmpFile* f) { f->sizeImage = 0; })},
        {"BlockOneByteShort", Edited(Bmp24(4, 4), [](BmpFile* f) { f->sizeImage = 47; })},
        {"Palettized", Edited(Bmp24(4, 4), [](BmpFile* f) { f->bitCount = 8; })},
        {"ThirtyTwoBit", Edited(Bmp24(4, 4),
                                [](BmpFile* f) {
                                    f->bitCount = 32;
                                    // Four bytes for each of 16 pixels make 64, so the block grows
                                    // by 16 bytes and its size agrees with the new bit count; the
                                    // depth alone is then the reason to refuse it.
                                    f->block.resize(64, 0x40);
                                    f->sizeImage = 64;
                                })},
        {"RunLength", Edited(Bmp24(4, 4), [](BmpFile* f) { f->compression = 1; })},
        {"TopDown", Bmp24(4, -4)},
    };
}

class TextureRefused : public Texture, public testing::WithParamInterface<RefusedUpload> {};

TEST_P(TextureRefused, LeavesTextureWithoutImage)
{
    const std::string path = Write(GetParam().name, Serialise(GetParam().file));
    GLuint name = 0;
    StartRecordingAllocations();
    CreateTexture(path.c_str(), &name);
    StopRecordingAllocations();

    ASSERT_NE(0u, name);
    EXPECT_EQ(0, LevelParameter(GL_TEXTURE_WIDTH)) << GetParam().name << " got an image";
    // The reader accepts these files, so pixels may have been allocated before the refusal; the
    // path without an upload has to free them as well.
    EXPECT_EQ(0u, RecordedBlocksStillLive()) << "the pixels of a refused upload were not freed";
    ExpectRepeatAndLinear(GetParam().name);
    // A refusal must come before GL sees the data: passing on the height of -4, for one, would
    // raise GL_INVALID_VALUE.
    EXPECT_EQ(GLenum(GL_NO_ERROR), glGetError());
}

INSTANTIATE_TEST_SUITE_P(Files, TextureRefused, testing::ValuesIn(RefusedUploads()),
                         [](const testing::TestParamInfo<RefusedUpload>& info) {
                             // Names the tests after their cases; without this function they would
                             // carry the index in the list, which shifts when a case is inserted.
                             return std::string(info.param.name);
                         });

} // namespace
