// 24-bit BMPs of 64², 256², 1024², 4096² (48 MiB) and 8192² pixels loaded from
// the page cache: the demo's LoadBitmapFile with each exchange the processor
// has (the run-time choice, AVX2, SSSE3 and the portable code), the floor
// (headers, seek, one read, no exchange) and, at 256² and 4096², the floor with
// one plain in-place pass, stb_image, and SDL_LoadBMP converted to RGB24.
// Writes its files once. Run with GLIBC_TUNABLES=glibc.malloc.hugetlb=1 for
// huge-page-backed buffers (scripts/bench.sh does both).
#include "bitmap.h"
#include "bmp_files.h"
#include "paired.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stb_image.h>

#include <algorithm>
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

// Seconds per load over a block of loads of about 4 MiB in all (one load for
// the large files), or a negative time when a load fails.
double LoadBlock(const std::string& path, std::size_t blockSize, bool floor)
{
    const int loads = static_cast<int>(std::max<std::size_t>(1, (std::size_t(4) << 20) / blockSize));
    const double start = NowSeconds();
    for (int i = 0; i < loads; ++i) {
        unsigned char* pixels = nullptr;
        if (floor) {
            pixels = FloorLoadBitmap(path.c_str()).m_pixels;
        } else {
            BITMAPINFOHEADER header;
            pixels = LoadBitmapFile(path.c_str(), &header);
        }
        if (!pixels)
            return -1.0;
        benchmark::DoNotOptimize(pixels);
        std::free(pixels);
    }
    return (NowSeconds() - start) / loads;
}

// LoadBitmapFile with the given exchange against the floor, in pairs of blocks
// back to back: the figure behind the targets, since a slow spell of this
// shared machine falls on both halves of a pair.
void PairWith(benchmark::State& state, BitmapExchange exchange)
{
    if (!UseBitmapExchange(exchange)) {
        state.SkipWithError("this processor lacks the exchange");
        return;
    }
    const int side = static_cast<int>(state.range(0));
    const std::string path = PathFor(side);
    const std::size_t blockSize = 3 * std::size_t(side) * std::size_t(side);
    bool failed = false;
    PairBlocks(
        state,
        [&] {
            const double seconds = LoadBlock(path, blockSize, false);
            failed = failed || seconds < 0;
            return seconds;
        },
        [&] {
            const double seconds = LoadBlock(path, blockSize, true);
            failed = failed || seconds < 0;
            return seconds;
        });
    UseBitmapExchange(BitmapExchange::Widest);
    if (failed)
        state.SkipWithError("a load failed");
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

// The exchange the reader picks on this processor, for the results table.
const char* RunTimeChoice()
{
    const char* name = "portable";
    if (UseBitmapExchange(BitmapExchange::Avx512Vbmi))
        name = "AVX-512 VBMI";
    else if (UseBitmapExchange(BitmapExchange::Avx2))
        name = "AVX2";
    else if (UseBitmapExchange(BitmapExchange::Ssse3))
        name = "SSSE3";
    UseBitmapExchange(BitmapExchange::Widest);
    return name;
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
    // Fewer pairs for the large files, whose loads take tens of milliseconds.
    for (int side : kSides) {
        const int pairs = side >= 8192 ? 11 : side >= 4096 ? 21 : 101;
        benchmark::RegisterBenchmark("BM_LoadPaired",
                                     [](benchmark::State& state) { PairWith(state, BitmapExchange::Widest); })
            ->Arg(side)
            ->Iterations(pairs)
            ->UseRealTime()
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_LoadPairedAvx2",
                                 [](benchmark::State& state) { PairWith(state, BitmapExchange::Avx2); })
        ->Arg(256)
        ->Arg(4096)
        ->Iterations(41)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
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
    benchmark::AddCustomContext("exchange", RunTimeChoice());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
