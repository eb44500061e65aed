// The texture generator: same bytes on every run and beside the demo, files
// the reader takes as 256 x 256 24-bit, a marble tile without seams, and a
// cube face whose corner mark sits top left when stored bottom row first.
#include "bitmap.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

typedef std::vector<unsigned char> Bytes;

Bytes ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool into a fresh directory and returns that directory.
std::string RunTool(const std::string& tag)
{
    const std::string dir = testing::TempDir() + "umbracast_tool_" + std::to_string(getpid()) + "_" + tag;
    const std::string command = "mkdir -p '" + dir + "' && '" UMBRACAST_MAKE_TEXTURES "' '" + dir + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return dir;
}

void RemoveDir(const std::string& dir)
{
    std::remove((dir + "/marble.bmp").c_str());
    std::remove((dir + "/cubetexture.bmp").c_str());
    rmdir(dir.c_str());
}

struct Image {
    BITMAPINFOHEADER header = {};
    Bytes rgb; // stored order: bottom row first
    int At(int x, int storedRow, int channel) const { return rgb[(storedRow * 256 + x) * 3 + channel]; }
};

Image Load(const std::string& path)
{
    Image image;
    unsigned char* pixels = LoadBitmapFile(path.c_str(), &image.header);
    EXPECT_NE(nullptr, pixels) << path;
    if (pixels) {
        image.rgb.assign(pixels, pixels + image.header.biSizeImage);
        std::free(pixels);
    }
    return image;
}

const char* const kTextures[] = {"marble.bmp", "cubetexture.bmp"};

TEST(TextureTool, OutputIsDeterministicAndMatchesTheBuild)
{
    const std::string first = RunTool("a");
    const std::string second = RunTool("b");
    for (const char* name : kTextures) {
        const Bytes a = ReadAll(first + "/" + name);
        EXPECT_EQ(54u + 256 * 256 * 3, a.size()) << name;
        EXPECT_TRUE(a == ReadAll(second + "/" + name)) << name << " differs between two runs";
        // The tests run beside the demo, where the build put its copies.
        EXPECT_TRUE(a == ReadAll(name)) << name << " in the build's bin differs from the tool's output";
    }
    RemoveDir(first);
    RemoveDir(second);
}

TEST(TextureTool, FilesLoadAs256Square24BitUncompressed)
{
    for (const char* name : kTextures) {
        const Image image = Load(name);
        EXPECT_EQ(256, image.header.biWidth) << name;
        EXPECT_EQ(256, image.header.biHeight) << name << " (positive: bottom row first)";
        EXPECT_EQ(24, image.header.biBitCount) << name;
        EXPECT_EQ(0u, image.header.biCompression) << name;
        EXPECT_EQ(256u * 256 * 3, image.header.biSizeImage) << name;
        EXPECT_TRUE(TextureUploadFits(image.header, image.rgb.size())) << name;
    }
}

// Every floor square repeats the whole tile: the step across the tile's edge
// must look like any step inside it, or the floor shows a grid of seams.
TEST(TextureTool, MarbleTilesWithoutSeams)
{
    const Image marble = Load("marble.bmp");
    ASSERT_EQ(256u * 256 * 3, marble.rgb.size());
    // Summed absolute steps between neighbouring columns (rows): across the
    // wrap from 255 to 0, and on average inside the tile.
    long inside = 0, acrossX = 0, acrossY = 0;
    for (int i = 0; i < 256; ++i) {
        for (int c = 0; c < 3; ++c) {
            for (int j = 1; j < 256; ++j)
                inside += std::abs(marble.At(j, i, c) - marble.At(j - 1, i, c)) +
                          std::abs(marble.At(i, j, c) - marble.At(i, j - 1, c));
            acrossX += std::abs(marble.At(0, i, c) - marble.At(255, i, c));
            acrossY += std::abs(marble.At(i, 0, c) - marble.At(i, 255, c));
        }
    }
    const long typical = inside / (2 * 255);
    EXPECT_LE(acrossX, 2 * typical) << "left-right seam; a typical step inside sums to " << typical;
    EXPECT_LE(acrossY, 2 * typical) << "top-bottom seam; a typical step inside sums to " << typical;
}

// The demo shows the cube face upright and unmirrored only if the tool stores
// the picture's bottom row first: the red mark belongs to the top-left corner,
// which is the last stored row, at its start.
TEST(TextureTool, CubeFaceMarkIsTopLeft)
{
    const Image cube = Load("cubetexture.bmp");
    ASSERT_EQ(256u * 256 * 3, cube.rgb.size());
    struct Corner {
        const char* name;
        int x, storedRow;
        bool marked;
    };
    const Corner corners[] = {
        {"top left", 44, 255 - 44, true},
        {"top right", 211, 255 - 44, false},
        {"bottom left", 44, 44, false},
        {"bottom right", 211, 44, false},
    };
    for (const Corner& corner : corners) {
        const int r = cube.At(corner.x, corner.storedRow, 0);
        const int g = cube.At(corner.x, corner.storedRow, 1);
        const int b = cube.At(corner.x, corner.storedRow, 2);
        const bool red = r > 160 && g < 80 && b < 80;
        EXPECT_EQ(corner.marked, red) << corner.name << " corner is " << r << "," << g << "," << b;
    }
}

} // namespace
