// 24-bit BMPs of 64², 256², 1024², 4096² (48 MiB) and 8192² pixels loaded from
// the page cache: the demo's LoadBitmapFile with each exchange the processor
// has (the run-time choice, AVX2, SSSE3 and the portable code), the floor
// (headers, seek, one read, no exchange) and, at 256² and 4096², the floor with
// one plain in-place pass, stb_image, and SDL_LoadBMP converted to RGB24.
// Writes its files once. Run with GLIBC_TUNABLES=glibc.malloc.hugetlb=1 for
// huge-page-backed buffers (scripts/bench.sh does both).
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

const int kSides[] = {64, 256, 1024, 4096, 8192};
// The sides at which the other loaders and the plain pass are measured too.
const int kComparedSides[] = {256, 4096};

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

// LoadBitmapFile with the given exchange, the run-time choice restored after.
void LoadWith(benchmark::State& state, BitmapExchange exchange)
{
    if (!UseBitmapExchange(exchange)) {
        state.SkipWithError("this processor lacks the exchange");
        return;
    }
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
    UseBitmapExchange(BitmapExchange::Widest);
    ReportBytes(state);
}

// The floor loader, and with `pass` the cheapest pass that rewrites every byte
// of the block in place after it.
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

void Register(const char* name, void (*run)(benchmark::State&), const int* sides, std::size_t count)
{
    benchmark::internal::Benchmark* benchmark = benchmark::RegisterBenchmark(name, run);
    for (std::size_t i = 0; i < count; ++i)
        benchmark->Arg(sides[i]);
    benchmark->UseRealTime()->Unit(benchmark::kMicrosecond);
}

void RegisterAll()
{
    const std::size_t all = sizeof kSides / sizeof kSides[0],
                      compared = sizeof kComparedSides / sizeof kComparedSides[0];
    Register(
        "BM_LoadBitmapFile", [](benchmark::State& state) { LoadWith(state, BitmapExchange::Widest); }, kSides, all);
    Register(
        "BM_LoadBitmapFileAvx2", [](benchmark::State& state) { LoadWith(state, BitmapExchange::Avx2); }, kSides, all);
    Register(
        "BM_LoadBitmapFileSsse3", [](benchmark::State& state) { LoadWith(state, BitmapExchange::Ssse3); },
        kComparedSides, compared);
    Register(
        "BM_LoadBitmapFilePortable", [](benchmark::State& state) { LoadWith(state, BitmapExchange::Portable); },
        kComparedSides, compared);
    Register(
        "BM_Floor", [](benchmark::State& state) { RunFloor(state, false); }, kSides, all);
    Register(
        "BM_FloorInPlacePass", [](benchmark::State& state) { RunFloor(state, true); }, kComparedSides, compared);
    Register("BM_StbiLoad", BM_StbiLoad, kComparedSides, compared);
    Register("BM_SdlLoadBmpRgb24", BM_SdlLoadBmpRgb24, kComparedSides, compared);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    for (int side : kSides) {
        if (!PrepareFile(side)) {
            std::fprintf(stderr, "bmp_bench: could not write or read %s\n", PathFor(side).c_str());
            return 1;
        }
    }
    RegisterAll();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
