// One 24-bit BMP (4096 x 4096 and 256 x 256) loaded from the page cache by the
// demo's LoadBitmapFile (byte shuffle, and its portable exchange), the floor
// (headers, seek, one read, no exchange), the floor with one plain in-place
// pass, stb_image, and SDL_LoadBMP converted to RGB24. Writes its files once.
#include "bitmap.h"
#include "bmp_files.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace {

std::string PathFor(int side)
{
    return "bench_" + std::to_string(side) + ".bmp";
}

// Writes the file when it is missing or of the wrong size, then reads it whole
// so that every loader starts from the page cache.
bool PrepareFile(int side)
{
    const std::string path = PathFor(side);
    const long long expected = 54 + 3LL * side * side;
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || info.st_size != expected) {
        if (!WriteBitmapFile(path.c_str(), side, side))
            return false;
    }
    FloorBitmap bitmap = FloorLoadBitmap(path.c_str());
    const bool ok = bitmap.m_pixels && bitmap.m_width == side && bitmap.m_height == side;
    std::free(bitmap.m_pixels);
    return ok;
}

void ReportBytes(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 3 * side * side);
}

void BM_LoadBitmapFile(benchmark::State& state)
{
    const std::string path = PathFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        BITMAPINFOHEADER header;
        unsigned char* pixels = LoadBitmapFile(path.c_str(), &header);
        if (!pixels) {
            state.SkipWithError("LoadBitmapFile gave null");
            break;
        }
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    ReportBytes(state);
}

// The same with the portable exchange, the shuffle switched off.
void BM_LoadBitmapFilePortable(benchmark::State& state)
{
    UseByteShuffle(false);
    BM_LoadBitmapFile(state);
    UseByteShuffle(true);
}

// The floor loader, and with `pass` the cheapest pass that rewrites every byte
// of the block in place after it: what any loader that converts in place after
// one read costs at least.
void RunFloor(benchmark::State& state, bool pass)
{
    const std::string path = PathFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        FloorBitmap bitmap = FloorLoadBitmap(path.c_str());
        if (!bitmap.m_pixels) {
            state.SkipWithError("the floor loader failed");
            break;
        }
        if (pass)
            InvertBytes(bitmap.m_pixels, bitmap.m_size);
        benchmark::DoNotOptimize(bitmap.m_pixels);
        benchmark::ClobberMemory();
        std::free(bitmap.m_pixels);
    }
    ReportBytes(state);
}

void BM_Floor(benchmark::State& state)
{
    RunFloor(state, false);
}

void BM_FloorInPlacePass(benchmark::State& state)
{
    RunFloor(state, true);
}

void BM_StbiLoad(benchmark::State& state)
{
    const std::string path = PathFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (!pixels) {
            state.SkipWithError(stbi_failure_reason());
            break;
        }
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
    ReportBytes(state);
}

void BM_SdlLoadBmpRgb24(benchmark::State& state)
{
    const std::string path = PathFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
        SDL_Surface* rgb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0) : nullptr;
        SDL_FreeSurface(loaded);
        if (!rgb) {
            state.SkipWithError(SDL_GetError());
            break;
        }
        benchmark::DoNotOptimize(rgb->pixels);
        SDL_FreeSurface(rgb);
    }
    ReportBytes(state);
}

BENCHMARK(BM_LoadBitmapFile)->Arg(4096)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LoadBitmapFilePortable)->Arg(4096)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Floor)->Arg(4096)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FloorInPlacePass)->Arg(4096)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StbiLoad)->Arg(4096)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SdlLoadBmpRgb24)->Arg(4096)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int side : {4096, 256}) {
        if (!PrepareFile(side)) {
            std::fprintf(stderr, "bmp_bench: could not write or read %s\n", PathFor(side).c_str());
            return 1;
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
