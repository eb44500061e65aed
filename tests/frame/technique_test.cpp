// The technique tool as its page's command runs it: it must end well (it checks
// itself that its passes add up to DrawFrame's frame) and leave every picture,
// each pass's stencil panel holding just the values that pass leaves behind,
// the counts of shadow pixels its page quotes, which must bear it out, and the
// shadow pass without the stencil test darkening the floor a second time.
// Relies on the tool's layout: colour panel left, stencil panel right of it;
// stencil-off.png's three panels side by side with the same gaps.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

#include <stb/stb_image.h>

namespace {

// Half of the 640 x 480 frame, and the gap between the two panels.
const int kPanelWidth = 320;
const int kPanelHeight = 240;
const int kStencilLeft = kPanelWidth + 8;

// The legend's colours for stencil 0, 1 and 2.
const unsigned kStencilColours[3] = {0x404040, 0x56B4E9, 0xE69F00};

// The frame the pass pictures show, and how far the pictures' 32 levels a
// channel and 256 colours may move a pixel's brightness (three channels).
const int kPassFrame = 60;
const int kQuantised = 3 * 12;

int Brightness(unsigned rgb) { return static_cast<int>((rgb >> 16) + ((rgb >> 8) & 0xFF) + (rgb & 0xFF)); }

struct Picture {
    int width = 0, height = 0;
    std::string path;
    unsigned char* rgb = nullptr;

    explicit Picture(const std::string& file) : path(file)
    {
        int channels = 0;
        rgb = stbi_load(file.c_str(), &width, &height, &channels, 3);
    }
    ~Picture() { stbi_image_free(rgb); }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    unsigned At(int x, int y) const
    {
        const unsigned char* p = &rgb[(y * width + x) * 3];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    // The stencil values whose legend colours fill the stencil panel; -1 for
    // any other colour found there.
    std::set<int> StencilValues() const
    {
        std::set<int> values;
        for (int y = 0; y < kPanelHeight; ++y) {
            for (int x = kStencilLeft; x < kStencilLeft + kPanelWidth; ++x) {
                int value = -1;
                for (int v = 0; v < 3; ++v)
                    if (At(x, y) == kStencilColours[v])
                        value = v;
                values.insert(value);
            }
        }
        return values;
    }
    bool ColourPanelBlack() const
    {
        for (int y = 0; y < kPanelHeight; ++y)
            for (int x = 0; x < kPanelWidth; ++x)
                if (At(x, y) != 0)
                    return false;
        return true;
    }
};

TEST(TechniqueTool, DrawsEveryPictureWithTheStencilEachPassLeaves)
{
    const std::string dir = testing::TempDir() + "umbracast_technique_" + std::to_string(getpid());
    // From the tests' folder, where the textures are.
    const std::string command = "'" UMBRACAST_TECHNIQUE "' '" + dir + "'";
    ASSERT_EQ(0, std::system(command.c_str())) << command;

    struct PassCase {
        const char* file;
        std::set<int> stencil;
        bool black;
    };
    const PassCase passes[] = {
        {"mark.png", {0, 1}, true}, // colour writes were off
        {"paint.png", {0, 1}, false},
        {"shadow.png", {0, 1, 2}, false},
        {"cube.png", {0, 1, 2}, false}, // the lit cube leaves the stencil alone
    };
    for (const PassCase& pass : passes) {
        const Picture picture(dir + "/" + pass.file);
        ASSERT_NE(nullptr, picture.rgb) << picture.path << " is missing or no PNG";
        ASSERT_EQ(kStencilLeft + kPanelWidth, picture.width) << picture.path;
        ASSERT_GT(picture.height, kPanelHeight) << picture.path << " has no room for the legend";
        EXPECT_EQ(pass.stencil, picture.StencilValues()) << picture.path;
        EXPECT_EQ(pass.black, picture.ColourPanelBlack()) << picture.path;
        std::remove(picture.path.c_str());
    }
    {
        const Picture picture(dir + "/revolution.png");
        EXPECT_NE(nullptr, picture.rgb) << picture.path << " is missing or no PNG";
        std::remove(picture.path.c_str());
    }

    // The page's figures: at every angle counted, each shadow pixel lies under
    // exactly two faces of the flattened cube (so without the stencil test it
    // would be darkened twice, never three times), and more of it falls off
    // the floor than on it.
    const std::string figures = dir + "/figures.txt";
    FILE* file = std::fopen(figures.c_str(), "r");
    ASSERT_NE(nullptr, file) << figures;
    char line[512];
    int frames = 0;
    long passOnFloor = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (line[0] == '#')
            continue;
        int frame = 0;
        float angle = 0;
        long total = 0, one = 0, two = 0, more = 0, on = 0, off = 0;
        ASSERT_EQ(8, std::sscanf(line,
                                 "frame %d, %f degrees: %ld shadow pixels; under 1 face %ld, under 2 faces %ld, "
                                 "under 3 or more %ld; on the floor %ld, off it %ld",
                                 &frame, &angle, &total, &one, &two, &more, &on, &off))
            << line;
        SCOPED_TRACE(line);
        ++frames;
        EXPECT_GT(total, 0);
        EXPECT_EQ(0, one);
        EXPECT_EQ(total, two);
        EXPECT_EQ(0, more);
        EXPECT_EQ(total, on + off);
        EXPECT_GT(off, on);
        if (frame == kPassFrame)
            passOnFloor = on;
    }
    std::fclose(file);
    EXPECT_EQ(5, frames) << "frames counted in " << figures;
    std::remove(figures.c_str());

    // The shadow pass without the stencil test (middle panel) against the real
    // one (left): nowhere lighter, and inside the shadow on the floor each
    // pixel at half the real one's brightness, darkened once more. At half
    // size the shadow's pixels on the floor are a quarter of those counted;
    // most of them lie inside it, off the shadow's edges.
    const Picture stencilOff(dir + "/stencil-off.png");
    ASSERT_NE(nullptr, stencilOff.rgb) << stencilOff.path << " is missing or no PNG";
    ASSERT_EQ(3 * kPanelWidth + 2 * 8, stencilOff.width) << stencilOff.path;
    ASSERT_GT(stencilOff.height, kPanelHeight) << stencilOff.path;
    const int middleLeft = kStencilLeft; // where a pass picture's second panel starts too
    long lighter = 0, halved = 0;
    for (int y = 0; y < kPanelHeight; ++y) {
        for (int x = 0; x < kPanelWidth; ++x) {
            const int real = Brightness(stencilOff.At(x, y));
            const int without = Brightness(stencilOff.At(middleLeft + x, y));
            lighter += without > real + kQuantised;
            halved += real > 2 * kQuantised && std::abs(2 * without - real) <= 2 * kQuantised;
        }
    }
    EXPECT_EQ(0, lighter) << stencilOff.path;
    EXPECT_GE(halved, passOnFloor / 4 / 2) << stencilOff.path << ": of " << passOnFloor / 4 << " shadow pixels";
    std::remove(stencilOff.path.c_str());
    rmdir(dir.c_str());
}

} // namespace
