// Draws the demo's 60th frame one pass at a time, through the very passes
// DrawFrame runs, and writes what each leaves in the colour and stencil buffers,
// the shadow pass once more without the stencil test, a sheet of frames across
// one revolution, and the counts of shadow pixels that docs/technique.md gives
// (figures.txt): the pictures and figures of that page.
// Relies on the test seam's before-swap hook and on the two textures in the
// working directory; it refuses to write anything if its passes
// no longer add up to DrawFrame's own frame.
#include "app.h"
#include "glwindow.h"
#include "passviews.h"
#include "scene.h"
#include "test_seam.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <system_error>
#include <string>
#include <vector>

// stb_image_write's deflate: defined with external linkage (tools/stb_write.cpp)
// but not declared by its header. The result is released with free.
extern "C" unsigned char* stbi_zlib_compress(unsigned char* data, int dataLength, int* outLength, int quality);

namespace {

// The README's frame: the cube has turned 48 degrees and its shadow reaches
// past the floor's far edge, where the stencil cuts it off.
const int kPassFrame = 60;
// Nine frames 50 apart (40 degrees) cover the 451-frame revolution. The cube
// looks the same every quarter turn; 40 degrees steps land on nine different
// phases of that quarter, so no two thumbnails repeat.
const int kSheetFirst = 1;
const int kSheetStep = 50;
const int kSheetColumns = 3;
const int kSheetRows = 3;
// Left, top, width, height within the 640 x 480 frame: the shadow, whatever its
// turn, stays left of the cube and ends at the floor's far edge.
const int kSheetCrop[4] = {0, 30, 540, 270};

const unsigned char kInk[3] = {0x20, 0x20, 0x20};   // the legend's digits
const unsigned char kLabel[3] = {0xFF, 0xFF, 0xFF}; // angles, on the black sky

// The shadow pass without the stencil test, and the faces of the flattened cube
// counted on each pixel: frame kPassFrame, and the frames whose counts
// figures.txt gives (0.8, 20, 48, 80 and 120.8 degrees).
const int kFigureFrames[] = {1, 25, kPassFrame, 100, 151};

// The part of source from (left, top), width x height of it, shrunk: each
// output pixel the mean of a factor x factor block, kept to 32 levels a channel:
// the marble's finest shades cost most of a PNG's bytes and show least.
Image Shrink(const Image& source, int left, int top, int width, int height, int factor)
{
    Image result(width / factor, height / factor, kPaper);
    const int block = factor * factor;
    for (int y = 0; y < result.m_height; ++y) {
        for (int x = 0; x < result.m_width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy)
                    for (int dx = 0; dx < factor; ++dx)
                        sum += source.At(left + x * factor + dx, top + y * factor + dy)[c];
                const int mean = (sum + block / 2) / block;
                const int level = (mean * 31 + 127) / 255;
                result.At(x, y)[c] = static_cast<unsigned char>((level * 255 + 15) / 31);
            }
        }
    }
    return result;
}

void Blit(const Image& source, Image* target, int left, int top)
{
    for (int y = 0; y < source.m_height; ++y)
        std::copy_n(source.At(0, y), source.m_width * 3, target->At(left, top + y));
}

void FillRect(Image* target, int left, int top, int width, int height, const unsigned char colour[3])
{
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            std::copy_n(colour, 3, target->At(x, y));
}

// 3 x 5 glyphs, rows top to bottom, for the legend's digits and the angles;
// "o" is the degree sign. Any other character is left blank.
const char kGlyphNames[] = "0123456789.o";
const char* const kGlyphs[] = {
    "### #.# #.# #.# ###", // 0
    ".#. ##. .#. .#. ###", // 1
    "### ..# ### #.. ###", // 2
    "### ..# ### ..# ###", // 3
    "#.# #.# ### ..# ..#", // 4
    "### #.. ### ..# ###", // 5
    "### #.. ### #.# ###", // 6
    "### ..# ..# ..# ..#", // 7
    "### #.# ### #.# ###", // 8
    "### #.# ### ..# ###", // 9
    "... ... ... ... .#.", // .
    "### #.# ### ... ...", // o
};

const char* Glyph(char c)
{
    const char* found = std::strchr(kGlyphNames, c);
    return c && found ? kGlyphs[found - kGlyphNames] : "... ... ... ... ...";
}

// Text in the glyphs above, each glyph pixel a scale x scale square.
void DrawText(Image* target, int left, int top, int scale, const std::string& text, const unsigned char colour[3])
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char* glyph = Glyph(text[i]);
        const int glyphLeft = left + static_cast<int>(i) * 4 * scale;
        for (int row = 0; row < 5; ++row)
            for (int column = 0; column < 3; ++column)
                if (glyph[row * 4 + column] == '#')
                    FillRect(target, glyphLeft + column * scale, top + row * scale, scale, scale, colour);
    }
}

// Swatches of colours[0] ... colours[count - 1], each with its digit, in a
// strip of the given height from (left, top).
void DrawLegend(Image* picture, int left, int top, int height, const unsigned char colours[][3], int count)
{
    const int swatch = 16;
    const int swatchTop = top + (height - swatch) / 2;
    for (int value = 0; value < count; ++value) {
        const int swatchLeft = left + value * 56;
        FillRect(picture, swatchLeft, swatchTop, swatch, swatch, colours[value]);
        DrawText(picture, swatchLeft + swatch + 6, swatchTop + 1, 3, std::string(1, static_cast<char>('0' + value)),
                 kInk);
    }
}

// Colour buffer on the left, stencil buffer on the right, a legend of the
// stencil's three colours under the stencil.
Image PassPicture(const Buffers& buffers)
{
    const int factor = 2;
    const int gap = 8;
    const int legendHeight = 28;
    const Image colour = Shrink(buffers.m_colour, 0, 0, buffers.m_colour.m_width, buffers.m_colour.m_height, factor);
    const Image stencil =
        StencilPicture(buffers.m_stencil, buffers.m_colour.m_width, buffers.m_colour.m_height, factor);

    Image picture(colour.m_width * 2 + gap, colour.m_height + legendHeight, kPaper);
    Blit(colour, &picture, 0, 0);
    const int stencilLeft = colour.m_width + gap;
    Blit(stencil, &picture, stencilLeft, 0);
    DrawLegend(&picture, stencilLeft, colour.m_height, legendHeight, kStencilColours, 3);
    return picture;
}

std::string AngleText(float angle)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1fo", static_cast<double>(angle));
    return text;
}

void PutBigEndian(std::vector<unsigned char>* bytes, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes->push_back(static_cast<unsigned char>((value >> shift) & 0xFF));
}

unsigned long Crc32(const unsigned char* data, size_t length)
{
    unsigned long crc = 0xFFFFFFFFul;
    for (size_t i = 0; i < length; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1)));
    }
    return crc ^ 0xFFFFFFFFul;
}

void PutChunk(std::vector<unsigned char>* png, const char type[4], const std::vector<unsigned char>& data)
{
    PutBigEndian(png, data.size());
    const size_t start = png->size();
    png->insert(png->end(), type, type + 4);
    png->insert(png->end(), data.begin(), data.end());
    PutBigEndian(png, Crc32(&(*png)[start], png->size() - start));
}

unsigned long Key(const unsigned char* rgb)
{
    return (static_cast<unsigned long>(rgb[0]) << 16) | (static_cast<unsigned long>(rgb[1]) << 8) | rgb[2];
}

long Distance(unsigned long a, unsigned long b)
{
    long sum = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const long d = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

// An 8-bit palette PNG, a third the size of an RGB one for these pictures.
// The palette holds the 256 most frequent colours; a rarer colour (a few of the
// cube's shades) takes the nearest of them.
bool EncodeIndexedPng(const Image& image, std::vector<unsigned char>* png)
{
    std::map<unsigned long, long> counts;
    for (size_t i = 0; i < image.m_rgb.size(); i += 3)
        ++counts[Key(&image.m_rgb[i])];
    std::vector<std::pair<long, unsigned long>> byCount;
    for (const auto& entry : counts)
        byCount.push_back({-entry.second, entry.first});
    std::sort(byCount.begin(), byCount.end());
    const size_t paletteSize = std::min<size_t>(byCount.size(), 256);

    std::vector<unsigned char> palette;
    std::map<unsigned long, unsigned char> index;
    for (size_t i = 0; i < byCount.size(); ++i) {
        const unsigned long key = byCount[i].second;
        if (i < paletteSize) {
            for (int shift = 16; shift >= 0; shift -= 8)
                palette.push_back(static_cast<unsigned char>((key >> shift) & 0xFF));
            index[key] = static_cast<unsigned char>(i);
            continue;
        }
        size_t nearest = 0;
        for (size_t j = 1; j < paletteSize; ++j)
            if (Distance(key, byCount[j].second) < Distance(key, byCount[nearest].second))
                nearest = j;
        index[key] = static_cast<unsigned char>(nearest);
    }

    std::vector<unsigned char> rows; // each row: filter type 0, then its indices
    for (int y = 0; y < image.m_height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < image.m_width; ++x)
            rows.push_back(index[Key(image.At(x, y))]);
    }
    int zlibLength = 0;
    unsigned char* zlib = stbi_zlib_compress(rows.data(), static_cast<int>(rows.size()), &zlibLength, 9);
    if (!zlib)
        return false;
    const std::vector<unsigned char> idat(zlib, zlib + zlibLength);
    std::free(zlib);

    std::vector<unsigned char> header;
    PutBigEndian(&header, static_cast<unsigned long>(image.m_width));
    PutBigEndian(&header, static_cast<unsigned long>(image.m_height));
    const unsigned char rest[] = {8, 3, 0, 0, 0}; // 8 bits, palette, deflate, no interlace
    header.insert(header.end(), rest, rest + sizeof rest);

    static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    png->assign(kSignature, kSignature + sizeof kSignature);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "PLTE", palette);
    PutChunk(png, "IDAT", idat);
    PutChunk(png, "IEND", {});
    return true;
}

bool WritePng(const std::string& path, const Image& image)
{
    std::vector<unsigned char> png;
    bool written = EncodeIndexedPng(image, &png);
    FILE* file = written ? std::fopen(path.c_str(), "wb") : nullptr;
    written = file && std::fwrite(png.data(), 1, png.size(), file) == png.size();
    written = file && std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "technique: cannot write %s\n", path.c_str());
    return written;
}

// DrawFrame with its back buffer read just before the swap.
bool CaptureDrawFrame(int width, int height, Buffers* buffers)
{
    bool grabbed = false;
    SeamSetBeforeSwap([&](HDC) {
        *buffers = ReadBuffers(width, height);
        grabbed = true;
    });
    DrawFrame();
    SeamSetBeforeSwap(nullptr);
    return grabbed;
}

// The passes frame kPassFrame is drawn with, each read back after it ran; false
// when they no longer add up to the frame DrawFrame draws at the same angle, or
// leave a stencil value the page does not explain.
bool DrawPassByPass(int width, int height, Buffers afterPass[kPasses])
{
    for (int frame = 1; frame < kPassFrame; ++frame)
        DrawFrame();

    const float angleBefore = g_angle;
    DrawPasses(width, height, afterPass);
    g_window->Swap();

    g_angle = angleBefore;
    Buffers whole;
    if (!CaptureDrawFrame(width, height, &whole) || whole.m_colour.m_rgb != afterPass[kPasses - 1].m_colour.m_rgb ||
        whole.m_stencil != afterPass[kPasses - 1].m_stencil) {
        std::fprintf(stderr, "technique: the passes drawn one by one differ from DrawFrame's frame\n");
        return false;
    }
    for (int pass = 0; pass < kPasses; ++pass) {
        const std::vector<unsigned char>& stencil = afterPass[pass].m_stencil;
        if (std::any_of(stencil.begin(), stencil.end(), [](unsigned char value) { return value > 2; })) {
            std::fprintf(stderr, "technique: a stencil value above 2 after pass %d\n", pass + 1);
            return false;
        }
    }
    return true;
}

// Frames across one revolution, of each the part where cube and shadow can be,
// shrunk to a third. A frame depends on nothing but g_angle, so the angle is
// stepped through the frames not shown instead of drawing them.
bool DrawRevolution(int width, int height, Image* sheet)
{
    const int factor = 3;
    const int gap = 4;
    const int thumbWidth = kSheetCrop[2] / factor;
    const int thumbHeight = kSheetCrop[3] / factor;
    *sheet = Image(kSheetColumns * thumbWidth + (kSheetColumns - 1) * gap,
                   kSheetRows * thumbHeight + (kSheetRows - 1) * gap, kPaper);
    g_angle = 0.0f;
    int drawn = 0; // frames drawn or stepped over
    for (int cell = 0; cell < kSheetColumns * kSheetRows; ++cell) {
        for (; drawn < kSheetFirst + cell * kSheetStep - 1; ++drawn)
            g_angle = NextAngle(g_angle);
        Buffers buffers;
        if (!CaptureDrawFrame(width, height, &buffers)) {
            std::fprintf(stderr, "technique: the frame was never presented\n");
            return false;
        }
        ++drawn;
        const int left = (cell % kSheetColumns) * (thumbWidth + gap);
        const int top = (cell / kSheetColumns) * (thumbHeight + gap);
        Blit(Shrink(buffers.m_colour, kSheetCrop[0], kSheetCrop[1], kSheetCrop[2], kSheetCrop[3], factor), sheet, left,
             top);
        DrawText(sheet, left + 4, top + 4, 2, AngleText(g_angle), kLabel);
    }
    return true;
}

// Left the real shadow pass, in the middle the same pass without the stencil
// test, on the right the faces on each pixel with the floor's edge.
Image StencilOffPicture(const Image& real, const Image& withoutStencil, const ShadowCover& cover)
{
    const int factor = 2;
    const int gap = 8;
    const int legendHeight = 28;
    const Image left = Shrink(real, 0, 0, real.m_width, real.m_height, factor);
    const Image middle = Shrink(withoutStencil, 0, 0, withoutStencil.m_width, withoutStencil.m_height, factor);
    const Image right = FacesPicture(cover, real.m_width, real.m_height, factor);
    Image picture(left.m_width * 3 + gap * 2, left.m_height + legendHeight, kPaper);
    Blit(left, &picture, 0, 0);
    Blit(middle, &picture, left.m_width + gap, 0);
    const int rightLeft = 2 * (left.m_width + gap);
    Blit(right, &picture, rightLeft, 0);
    DrawLegend(&picture, rightLeft, left.m_height, legendHeight, kFaceColours, 4);
    return picture;
}

// Per frame of kFigureFrames: how many pixels one, two, three or more faces
// cover, and of the shadow how much falls on the floor and how much off it.
// False when frame kPassFrame's shadow on the floor is not exactly the pixels
// its real shadow pass marks with 2.
bool WriteFigures(const std::string& path, int width, int height, const Buffers& realShadow, ShadowCover* passCover)
{
    std::string text = "# Shadow pixels of the demo's frames, counted by tools/technique: the shadow pass\n"
                       "# drawn without the stencil test, each pixel counting the flattened cube's faces on it.\n";
    for (const int frame : kFigureFrames) {
        StepToFrame(frame);
        const ShadowCover cover = CoverOfNextFrame(width, height);
        long byFaces[4] = {0, 0, 0, 0};
        long onFloor = 0;
        long offFloor = 0;
        for (size_t i = 0; i < cover.m_faces.size(); ++i) {
            const unsigned faces = cover.m_faces[i];
            ++byFaces[std::min(faces, 3u)];
            if (faces > 0)
                ++(cover.m_floor[i] == 1 ? onFloor : offFloor);
        }
        char line[256];
        std::snprintf(line, sizeof line,
                      "frame %d, %.1f degrees: %ld shadow pixels; under 1 face %ld, under 2 faces %ld, under 3 or "
                      "more %ld; on the floor %ld, off it %ld\n",
                      frame, static_cast<double>(cover.m_angle), onFloor + offFloor, byFaces[1], byFaces[2], byFaces[3],
                      onFloor, offFloor);
        text += line;
        if (frame != kPassFrame)
            continue;
        const long marked = std::count(realShadow.m_stencil.begin(), realShadow.m_stencil.end(), 2);
        if (marked != onFloor) {
            std::fprintf(stderr, "technique: %ld pixels of shadow on the floor counted, the frame darkened %ld\n",
                         onFloor, marked);
            return false;
        }
        *passCover = cover;
    }
    std::fputs(text.c_str(), stdout);
    FILE* file = std::fopen(path.c_str(), "wb");
    bool written = file && std::fputs(text.c_str(), file) >= 0;
    written = file && std::fclose(file) == 0 && written;
    if (!written)
        std::fprintf(stderr, "technique: cannot write %s\n", path.c_str());
    return written;
}

// The frame DrawFrame draws after the tool's own passes, against the one it drew
// before them: they must have left no state behind that changes it.
bool FrameUnchanged(int width, int height, const Buffers& frame)
{
    StepToFrame(kPassFrame);
    Buffers again;
    if (!CaptureDrawFrame(width, height, &again) || again.m_colour.m_rgb != frame.m_colour.m_rgb ||
        again.m_stencil != frame.m_stencil) {
        std::fprintf(stderr, "technique: after the counting passes DrawFrame draws another frame\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr,
                     "usage: technique OUTPUT_DIRECTORY (run from the folder with marble.bmp and cubetexture.bmp)\n");
        return 2;
    }
    const std::string out = argv[1];
    std::error_code error;
    std::filesystem::create_directory(out, error); // false, no error, when it is there
    if (error || !std::filesystem::is_directory(out, error)) {
        std::fprintf(stderr, "technique: cannot create %s\n", out.c_str());
        return 1;
    }
    if (!g_window->Create("Tovik's Umbracast", 640, 480, 32, false, false, GetModuleHandleA(nullptr), WndProc)) {
        std::fprintf(stderr, "technique: %s\n", g_window->ErrorText());
        return 1;
    }
    InitScene();
    const int width = g_window->m_width;
    const int height = g_window->m_height;

    Buffers afterPass[kPasses];
    Image sheet;
    if (!DrawPassByPass(width, height, afterPass) || !DrawRevolution(width, height, &sheet))
        return 1;
    StepToFrame(kPassFrame);
    const Image withoutStencil = ShadowWithoutStencil(width, height);
    ShadowCover passCover;
    if (!WriteFigures(out + "/figures.txt", width, height, afterPass[2], &passCover) ||
        !FrameUnchanged(width, height, afterPass[kPasses - 1]))
        return 1;
    const char* const names[kPasses] = {"mark.png", "paint.png", "shadow.png", "cube.png"};
    for (int pass = 0; pass < kPasses; ++pass)
        if (!WritePng(out + "/" + names[pass], PassPicture(afterPass[pass])))
            return 1;
    if (!WritePng(out + "/stencil-off.png", StencilOffPicture(afterPass[2].m_colour, withoutStencil, passCover)))
        return 1;
    return WritePng(out + "/revolution.png", sheet) ? 0 : 1;
}
