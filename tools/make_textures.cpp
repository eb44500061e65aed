// Writes the demo's two textures, "marble.bmp" and "cubetexture.bmp" (256 x 256,
// 24-bit, bottom row first), into the directory given on the command line.
// Integer arithmetic only, so the bytes are the same with every compiler; it
// needs nothing but the C++ standard library and reads no input.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const int kSide = 256;
const std::int64_t kOne = 65536; // 16.16 fixed point

struct Colour {
    int r, g, b;
};

// A picture with row 0 at the top, as it is looked at.
struct Picture {
    std::vector<Colour> pixels = std::vector<Colour>(kSide * kSide);
    Colour& At(int x, int y) { return pixels[static_cast<std::size_t>(y * kSide + x)]; }
};

// ---- integer noise -------------------------------------------------------

std::uint32_t Hash(std::uint32_t x, std::uint32_t y, std::uint32_t seed)
{
    std::uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Lattice values repeat every `period` cells, so the noise tiles seamlessly.
std::int64_t Lattice(std::int64_t ix, std::int64_t iy, std::int64_t period, std::uint32_t seed)
{
    const std::uint32_t x = static_cast<std::uint32_t>(((ix % period) + period) % period);
    const std::uint32_t y = static_cast<std::uint32_t>(((iy % period) + period) % period);
    return Hash(x, y, seed) >> 16; // 0 .. 65535
}

// 3f^2 - 2f^3 on [0, 1] in 16.16: flat at the lattice points, so no creases.
std::int64_t Fade(std::int64_t f)
{
    return f * f / kOne * (3 * kOne - 2 * f) / kOne;
}

std::int64_t Mix(std::int64_t a, std::int64_t b, std::int64_t t)
{
    return a + (b - a) * t / kOne;
}

// Value noise at (x, y) in 16.16 lattice units: 0 .. 65535.
std::int64_t ValueNoise(std::int64_t x, std::int64_t y, std::int64_t period, std::uint32_t seed)
{
    const std::int64_t ix = x >> 16, iy = y >> 16;
    const std::int64_t fx = Fade(x & 0xFFFF), fy = Fade(y & 0xFFFF);
    const std::int64_t top = Mix(Lattice(ix, iy, period, seed), Lattice(ix + 1, iy, period, seed), fx);
    const std::int64_t bottom = Mix(Lattice(ix, iy + 1, period, seed), Lattice(ix + 1, iy + 1, period, seed), fx);
    return Mix(top, bottom, fy);
}

// Fractal sum over octaves of 4 << o cells per side; px, py in 1/256 pixel.
// turbulent folds each octave about its middle, which gives sharp creases.
std::int64_t Fractal(std::int64_t px, std::int64_t py, int octaves, std::uint32_t seed, bool turbulent)
{
    std::int64_t sum = 0, weights = 0;
    for (int o = 0; o < octaves; ++o) {
        const std::int64_t cells = std::int64_t(4) << o;
        const std::int64_t weight = std::int64_t(1024) >> o;
        std::int64_t n = ValueNoise(px * cells, py * cells, cells, seed + 101u * static_cast<std::uint32_t>(o));
        if (turbulent)
            n = 2 * (n > 32768 ? n - 32768 : 32768 - n);
        sum += n * weight;
        weights += weight;
    }
    return sum / weights; // 0 .. 65535
}

// ---- marble ----------------------------------------------------------------

std::int64_t Clamp(std::int64_t v, std::int64_t lo, std::int64_t hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

// 1 at a vein's centre line, falling to 0 at `width` (in 16.16 of a cycle),
// for a phase counted in 16.16 cycles.
std::int64_t Vein(std::int64_t phase, std::int64_t width)
{
    const std::int64_t p = phase & 0xFFFF;
    const std::int64_t distance = p < 32768 ? p : kOne - p; // to the nearest whole cycle
    if (distance >= width)
        return 0;
    const std::int64_t t = kOne - distance * kOne / width;
    return Fade(t);
}

Colour Blend(Colour a, Colour b, std::int64_t t)
{
    return Colour{static_cast<int>(Mix(a.r, b.r, t)), static_cast<int>(Mix(a.g, b.g, t)),
                  static_cast<int>(Mix(a.b, b.b, t))};
}

// The stone at (px, py), in 1/256 pixel.
Colour MarbleSample(std::int64_t px, std::int64_t py)
{
    // Warp the plane by a smooth field first, so veins meander instead of
    // following the noise lattice.
    const std::int64_t warpX = Fractal(px, py, 3, 11u, false) - 32768;
    const std::int64_t warpY = Fractal(px, py, 3, 23u, false) - 32768;
    const std::int64_t wx = px + warpX * 70 * 256 / kOne;
    const std::int64_t wy = py + warpY * 70 * 256 / kOne;

    // Main veins: diagonal bands bent by smooth noise and roughened a little
    // by turbulence. The phase counts whole cycles across the tile, so the
    // tile stays seamless.
    const std::int64_t flow = Fractal(wx, wy, 4, 37u, false);
    const std::int64_t rough = Fractal(wx, wy, 5, 43u, true);
    const std::int64_t mainPhase = (wx + 2 * wy) * kOne / (256 * kSide) + flow * 2 + rough / 4;
    const std::int64_t width = 1800 + Fractal(px, py, 2, 47u, false) * 4000 / kOne;
    const std::int64_t strength = Clamp(Fractal(px, py, 3, 41u, false) * 3 / 2 - kOne / 4, 0, kOne);
    const std::int64_t mainVein = Vein(mainPhase, width) * strength / kOne;
    const std::int64_t halo = Vein(mainPhase, width * 5) * strength / kOne / 3;

    // Broad grey drifts of a second family, the cloudiness of white marble.
    const std::int64_t drift = Vein((2 * wx - wy) * kOne / (256 * kSide) + Fractal(wy, wx, 4, 59u, false) * 3, 14000);

    // Fine hair veins across them, only here and there.
    const std::int64_t finePhase = (3 * wx + wy) * kOne / (256 * kSide) + Fractal(wy, wx, 4, 53u, true) * 2;
    const std::int64_t fineMask = Clamp(Fractal(px, py, 2, 61u, false) * 3 - kOne * 3 / 2, 0, kOne);
    const std::int64_t fineVein = Vein(finePhase, 1500) * fineMask / kOne;

    // Soft mottling in the stone itself.
    const std::int64_t cloud = Fractal(px, py, 5, 71u, false);

    Colour stone = Blend(Colour{222, 219, 212}, Colour{247, 245, 240}, cloud);
    stone = Blend(stone, Colour{196, 196, 198}, drift * 2 / 3);
    stone = Blend(stone, Colour{170, 170, 176}, halo);
    stone = Blend(stone, Colour{132, 132, 140}, fineVein * 3 / 4);
    stone = Blend(stone, Colour{78, 80, 92}, mainVein);
    return stone;
}

// Four samples a pixel: hair veins thinner than a pixel stay lines, not dots.
Colour MarbleAt(int x, int y)
{
    Colour sum{0, 0, 0};
    for (int sy = 0; sy < 2; ++sy) {
        for (int sx = 0; sx < 2; ++sx) {
            const Colour c = MarbleSample(256 * x + 64 + 128 * sx, 256 * y + 64 + 128 * sy);
            sum = Colour{sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
    }
    return Colour{(sum.r + 2) / 4, (sum.g + 2) / 4, (sum.b + 2) / 4};
}

// ---- cube face ---------------------------------------------------------------

// Coverage of a pixel by a shape, sampled 4 x 4 per pixel: 0 .. 16.
template <typename Inside>
int Coverage(int x, int y, Inside inside)
{
    int hits = 0;
    for (int sy = 0; sy < 4; ++sy)
        for (int sx = 0; sx < 4; ++sx)
            hits += inside(8 * x + 2 * sx + 1, 8 * y + 2 * sy + 1) ? 1 : 0; // eighths of a pixel
    return hits;
}

Colour Over(Colour under, Colour over, int coverage)
{
    return Blend(under, over, coverage * kOne / 16);
}

// An upward arrow in the middle: head from y 36 to 124, shaft down to 214.
bool InArrow(int ex, int ey)
{
    const int x = ex - 8 * 128, y = ey; // eighths of a pixel, x from the centre line
    const int ax = x < 0 ? -x : x;
    if (y >= 8 * 36 && y < 8 * 124)
        return ax * 88 <= 64 * (y - 8 * 36); // half-width grows to 64 at the base
    return y >= 8 * 124 && y < 8 * 214 && ax < 8 * 22;
}

// The mark that tells left from right: a disc in the top-left corner only.
bool InCornerMark(int ex, int ey)
{
    const int dx = ex - 8 * 44, dy = ey - 8 * 44;
    return dx * dx + dy * dy <= (8 * 18) * (8 * 18);
}

Colour CubeFaceAt(int x, int y)
{
    // A panel lit from the top left, darker towards the bottom right.
    const int shade = (x + y) / 16;
    Colour colour{34 + 8 - shade / 2, 62 + 8 - shade / 2, 128 + 16 - shade};

    // Bevelled frame, 12 pixels wide: the top and left edges catch the light.
    const int frame = 12;
    const bool inFrame = x < frame || y < frame || x >= kSide - frame || y >= kSide - frame;
    if (inFrame) {
        const bool litEdge = (x < frame && x <= y && x < kSide - 1 - y) || (y < frame && y < x && y < kSide - 1 - x);
        colour = litEdge ? Colour{222, 196, 120} : Colour{128, 98, 40};
        if (x == 0 || y == 0 || x == kSide - 1 || y == kSide - 1)
            colour = Colour{60, 44, 16};
    } else if (x == frame || y == frame || x == kSide - 1 - frame || y == kSide - 1 - frame) {
        colour = Colour{18, 30, 66};
    }

    // Soft-edged shadows 4 pixels down and right, under the light from the top left.
    const Colour shadow{14, 24, 54};
    colour = Over(colour, shadow, Coverage(x - 4, y - 4, InArrow) * 3 / 4);
    colour = Over(colour, shadow, Coverage(x - 3, y - 3, InCornerMark) * 3 / 4);
    colour = Over(colour, Colour{250, 250, 244}, Coverage(x, y, InArrow));
    colour = Over(colour, Colour{214, 40, 36}, Coverage(x, y, InCornerMark));
    return colour;
}

// ---- file --------------------------------------------------------------------

void Put16(std::vector<std::uint8_t>* out, std::uint32_t value)
{
    out->push_back(static_cast<std::uint8_t>(value));
    out->push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>* out, std::uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::uint8_t Byte(int channel)
{
    return static_cast<std::uint8_t>(channel < 0 ? 0 : (channel > 255 ? 255 : channel));
}

// 14-byte file header, 40-byte info header, then rows bottom first, each pixel
// blue-green-red; 256 pixels make 768 bytes a row, so no fill bytes.
std::vector<std::uint8_t> EncodeBitmap(Picture& picture)
{
    const std::uint32_t imageSize = kSide * kSide * 3;
    std::vector<std::uint8_t> out;
    Put16(&out, 0x4D42); // "BM"
    Put32(&out, 54 + imageSize);
    Put32(&out, 0); // two reserved words
    Put32(&out, 54);
    Put32(&out, 40);
    Put32(&out, kSide);
    Put32(&out, kSide); // positive: bottom row first
    Put16(&out, 1);
    Put16(&out, 24);
    Put32(&out, 0); // uncompressed
    Put32(&out, imageSize);
    Put32(&out, 2835); // 72 dpi
    Put32(&out, 2835);
    Put32(&out, 0);
    Put32(&out, 0);
    for (int y = kSide - 1; y >= 0; --y) {
        for (int x = 0; x < kSide; ++x) {
            const Colour c = picture.At(x, y);
            out.push_back(Byte(c.b));
            out.push_back(Byte(c.g));
            out.push_back(Byte(c.r));
        }
    }
    return out;
}

template <typename Shader>
bool WriteTexture(const std::string& path, Shader shader)
{
    Picture picture;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            picture.At(x, y) = shader(x, y);
    const std::vector<std::uint8_t> bytes = EncodeBitmap(picture);

    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        std::fprintf(stderr, "make_textures: cannot create %s\n", path.c_str());
        return false;
    }
    const bool written = std::fwrite(bytes.data(), bytes.size(), 1, file) == 1;
    if (std::fclose(file) != 0 || !written) {
        std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures <output directory>\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const bool ok = WriteTexture(dir + "marble.bmp", MarbleAt) && WriteTexture(dir + "cubetexture.bmp", CubeFaceAt);
    return ok ? 0 : 1;
}
