// Speed of the copy engine: the integer box mip chain against a plain C 2:1 loop and a memcpy of
// level 0, TRIANGLE resampling against stb_image_resize's triangle filter on the same pixels,
// and the POINT and convert paths against memcpy of the same bytes; the convert path's fast
// copies beside the float intermediate they stand in for. Also reports the triangle path's peak
// of open destination rows.
#include "math/processor_features.h"
#include "texture/copy/box_routines.h"
#include "texture/copy/copy_paths.h"
#include "texture/copy/copy_pixels.h"
#include "texture/codecs/format_codec.h"

#include <benchmark/benchmark.h>

#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include <stb/stb_image_resize.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {
// Benchmarks time CopyPixels and its parts against reference code on random pictures: BOX mip
// chains through CopyPixels, each box routine, a plain C loop and memcpy; TRIANGLE upsampling
// against stb_image_resize; POINT and format conversion against memcpy; and each conversion with
// and without the float row path. kPoint, kTriangle and kBox are the filter values passed to
// CopyPixels and CopyTriangle. Items processed count destination pixels, except the mip chains,
// which count level 0's pixels.
constexpr DWORD kPoint = 2, kTriangle = 4, kBox = 5;

struct Picture {
    // Owns unpadded 32-bit pixels. View describes them with a row pitch of width * 4 and a box
    // covering the whole picture; the format argument only relabels the same bytes.
    Picture(UINT w, UINT h) : width(w), height(h), pixels(size_t(w) * h) {}
    SurfaceView View(D3DFORMAT format = D3DFMT_A8R8G8B8) {
        SurfaceView view;
        view.bits = reinterpret_cast<BYTE*>(pixels.data());
        view.format = format;
        view.rowPitch = width * 4;
        view.extent = {0, 0, width, height, 0, 1};
        view.box = view.extent;
        return view;
    }
    UINT width, height;
    std::vector<uint32_t> pixels;
};

Picture RandomPicture(UINT w, UINT h) {
    Picture p(w, h);
    // The seed comes from the size, so every run times the same pixels.
    std::mt19937 random(w * 31 + h);
    for (auto& px : p.pixels) {
        px = random();
    }
    return p;
}

// The chain below a 2048 x 2048 level 0, each level its own memory.
std::vector<Picture> Chain() {
    // Level 0 plus levels of 1024 down to 1, 12 pictures in all. size / 2 reaching 0 ends the
    // loop.
    std::vector<Picture> chain;
    chain.push_back(RandomPicture(2048, 2048));
    for (UINT size = 1024; size >= 1; size /= 2) {
        chain.emplace_back(size, size);
    }
    return chain;
}

// The plain C loop to beat: every channel of every pixel on its own.
void PlainLoop(uint32_t* dest, const uint32_t* source, UINT width, UINT height) {
    for (UINT y = 0; y < height / 2; ++y) {
        const uint32_t* r0 = source + size_t(2 * y) * width;
        const uint32_t* r1 = r0 + width;
        for (UINT x = 0; x < width / 2; ++x) {
            uint32_t out = 0;
            for (int s = 0; s < 32; s += 8) {
                const uint32_t sum = ((r0[2 * x] >> s) & 255) + ((r0[2 * x + 1] >> s) & 255) +
                                     ((r1[2 * x] >> s) & 255) + ((r1[2 * x + 1] >> s) & 255);
                out |= ((sum + 2) >> 2) << s;
            }
            dest[size_t(y) * (width / 2) + x] = out;
        }
    }
}

void BM_MipChainCopyPixels(benchmark::State& state) {
    std::vector<Picture> chain = Chain();
    for (auto _ : state) {
        for (size_t l = 1; l < chain.size(); ++l) {
            // Each level is rebuilt from the one above it, in order, on every iteration.
            CopyPixels(chain[l].View(), chain[l - 1].View(), kBox);
        }
        benchmark::DoNotOptimize(chain.back().pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_MipChainCopyPixels)->Unit(benchmark::kMillisecond);

void BM_MipChainRoutine(benchmark::State& state) {
    // state.range(0) picks the routine. The AVX2 and AVX-512 entries are null on processors
    // without those features, and the run is skipped.
    const BoxRoutine routines[] = {PlainBoxRoutine(D3DFMT_A8R8G8B8), MmxBoxRoutine(),
                                   Sse2BoxRoutine(), HasAvx2() ? Avx2BoxRoutine() : nullptr,
                                   HasAvx512Bw() ? Avx512BoxRoutine() : nullptr};
    const char* names[] = {"plain routine", "MMX routine", "SSE2 routine", "AVX2 routine",
                           "AVX-512 routine"};
    const BoxRoutine routine = routines[state.range(0)];
    if (routine == nullptr) {
        state.SkipWithError("no such routine in this build");
        return;
    }
    std::vector<Picture> chain = Chain();
    for (auto _ : state) {
        for (size_t l = 1; l < chain.size(); ++l) {
            const UINT w = chain[l - 1].width;
            // Stops before a 1-pixel-wide source, which has no 2:1 reduction.
            if (w < 2) {
                break;
            }
            // The two byte widths passed are the 4-byte rows of the source (w * 4) and of the
            // half-width level (w / 2 * 4).
            routine(reinterpret_cast<BYTE*>(chain[l].pixels.data()),
                    reinterpret_cast<const BYTE*>(chain[l - 1].pixels.data()), w, w, w * 4,
                    w / 2 * 4);
        }
        benchmark::DoNotOptimize(chain.back().pixels[0]);
    }
    state.SetLabel(names[state.range(0)]);
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_MipChainRoutine)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_MipChainPlainCLoop(benchmark::State& state) {
    std::vector<Picture> chain = Chain();
    for (auto _ : state) {
        for (size_t l = 1; l < chain.size(); ++l) {
            PlainLoop(chain[l].pixels.data(), chain[l - 1].pixels.data(), chain[l - 1].width,
                      chain[l - 1].height);
        }
        benchmark::DoNotOptimize(chain.back().pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_MipChainPlainCLoop)->Unit(benchmark::kMillisecond);

void BM_MemcpyLevel0(benchmark::State& state) {
    Picture from = RandomPicture(2048, 2048);
    Picture to(2048, 2048);
    for (auto _ : state) {
        std::memcpy(to.pixels.data(), from.pixels.data(), from.pixels.size() * 4);
        benchmark::DoNotOptimize(to.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_MemcpyLevel0)->Unit(benchmark::kMillisecond);

// Each row is source width, source height, destination width, destination height; both cases
// enlarge a non-square picture to a square power of two.
const UINT kResizes[][4] = {{1920, 1080, 2048, 2048}, {1000, 700, 1024, 1024}};

void BM_TriangleOurs(benchmark::State& state) {
    const UINT* r = kResizes[state.range(0)];
    Picture source = RandomPicture(r[0], r[1]);
    Picture dest(r[2], r[3]);
    // CopyTriangle writes its highest count of open destination rows through &peak, and the value
    // is kept across iterations.
    UINT peak = 0;
    for (auto _ : state) {
        // As CopyPixels calls it.
        const SurfaceView from = source.View();
        const SurfaceView to = dest.View();
        std::unique_ptr<FormatCodec> reader = CreateFormatCodec(from);
        std::unique_ptr<FormatCodec> writer = CreateFormatCodec(to);
        // The writer is paired with the reader's kind before any rows move, as CopyPixels does.
        writer->PairWithSource(reader->Kind());
        const StoredViews views = {to, from};
        CopyTriangle(*writer, *reader, kTriangle, &peak, &views);
        benchmark::DoNotOptimize(dest.pixels[0]);
    }
    state.counters["peak_open_rows"] = peak;
    // Open rows times destination width times 16 bytes: for example, 10 rows of 2048 pixels are
    // 327680 bytes, 0.3125 MiB.
    state.counters["peak_open_row_MiB"] = double(peak) * r[2] * 16 / (1 << 20);
    state.SetItemsProcessed(state.iterations() * r[2] * r[3]);
}
BENCHMARK(BM_TriangleOurs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TriangleStb(benchmark::State& state) {
    const UINT* r = kResizes[state.range(0)];
    Picture source = RandomPicture(r[0], r[1]);
    Picture dest(r[2], r[3]);
    for (auto _ : state) {
        // Four channels with no alpha-specific handling, wrapped edges and a linear colour space,
        // so stb does no sRGB conversion.
        stbir_resize_uint8_generic(
            reinterpret_cast<const unsigned char*>(source.pixels.data()), int(r[0]), int(r[1]),
            int(r[0] * 4), reinterpret_cast<unsigned char*>(dest.pixels.data()), int(r[2]),
            int(r[3]), int(r[2] * 4), 4, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_WRAP,
            STBIR_FILTER_TRIANGLE, STBIR_COLORSPACE_LINEAR, nullptr);
        benchmark::DoNotOptimize(dest.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * r[2] * r[3]);
}
BENCHMARK(BM_TriangleStb)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// POINT 2048 x 2048 -> 1024 x 1024 and convert 2048 x 2048 A8R8G8B8 -> X8R8G8B8; Mpix/s counts
// destination pixels; memcpy of the destination's bytes beside them.
void BM_PointPath(benchmark::State& state) {
    Picture source = RandomPicture(2048, 2048);
    Picture dest(1024, 1024);
    for (auto _ : state) {
        CopyPixels(dest.View(), source.View(), kPoint);
        benchmark::DoNotOptimize(dest.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_PointPath)->Unit(benchmark::kMillisecond);

void BM_MemcpyPointBytes(benchmark::State& state) {
    // The 1024 x 1024 copy moves the same number of bytes as the POINT destination.
    Picture source = RandomPicture(1024, 1024);
    Picture dest(1024, 1024);
    for (auto _ : state) {
        std::memcpy(dest.pixels.data(), source.pixels.data(), dest.pixels.size() * 4);
        benchmark::DoNotOptimize(dest.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 1024);
}
BENCHMARK(BM_MemcpyPointBytes)->Unit(benchmark::kMillisecond);

void BM_ConvertPath(benchmark::State& state) {
    Picture source = RandomPicture(2048, 2048);
    Picture dest(2048, 2048);
    for (auto _ : state) {
        // Same size; the destination differs from the source only in its X8R8G8B8 label.
        CopyPixels(dest.View(D3DFMT_X8R8G8B8), source.View(), kPoint);
        benchmark::DoNotOptimize(dest.pixels[0]);
    }
    state.SetItemsProcessed(state.iterations() * 2048 * 2048);
}
BENCHMARK(BM_ConvertPath)->Unit(benchmark::kMillisecond);

// Same-size conversions of 2048 x 2048 pixels from random stored bytes: through CopyPixels
// (argument 1 = 0), which takes its fast copy for these pairs, and through the float
// intermediate alone (argument 1 = 1), every row read by the source codec and written by the
// destination codec as the convert path does without a fast copy.
struct ConvertCase {
    D3DFORMAT dest, source;
    // Bytes per pixel, or per 4 x 4 block.
    UINT unitBytes;
    bool blocks;
    const char* name;
};

constexpr ConvertCase kConvertCases[] = {
    {D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8, 4, false, "X8R8G8B8 <- A8R8G8B8"},
    {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, 4, false, "A8R8G8B8 <- X8R8G8B8"},
    {D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, 3, false, "A8R8G8B8 <- R8G8B8"},
    {D3DFMT_A8R8G8B8, D3DFMT_L8, 1, false, "A8R8G8B8 <- L8"},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT1, 8, true, "A8R8G8B8 <- DXT1"},
    {D3DFMT_A8R8G8B8, D3DFMT_DXT5, 16, true, "A8R8G8B8 <- DXT5"},
};

void BM_Convert(benchmark::State& state) {
    const ConvertCase& c = kConvertCases[state.range(0)];
    const bool throughFloats = state.range(1) != 0;
    constexpr UINT kSide = 2048;
    // Block formats count 4 x 4 blocks: 2048 / 4 = 512 per side, so a DXT1 row of blocks is 512 *
    // 8 = 4096 bytes.
    const UINT units = c.blocks ? kSide / 4 : kSide;
    std::vector<BYTE> stored(size_t(units) * units * c.unitBytes);
    std::mt19937 random(7);
    for (BYTE& byte : stored) {
        byte = BYTE(random());
    }
    SurfaceView source;
    source.bits = stored.data();
    source.format = c.source;
    source.rowPitch = units * c.unitBytes;
    source.extent = source.box = {0, 0, kSide, kSide, 0, 1};
    Picture dest(kSide, kSide);
    const SurfaceView to = dest.View(c.dest);
    for (auto _ : state) {
        if (throughFloats) {
            std::unique_ptr<FormatCodec> reader = CreateFormatCodec(source);
            std::unique_ptr<FormatCodec> writer = CreateFormatCodec(to);
            writer->PairWithSource(reader->Kind());
            // One row buffer is reused for every row, reading with the source codec and writing
            // with the destination codec.
            std::unique_ptr<FloatPixel[]> row = NewRow(kSide);
            for (UINT y = 0; y < kSide; ++y) {
                reader->ReadRow(y, 0, row.get());
                writer->WriteRow(y, 0, row.get());
            }
        } else {
            CopyPixels(to, source, kPoint);
        }
        benchmark::DoNotOptimize(dest.pixels[0]);
    }
    state.SetLabel(std::string(c.name) + (throughFloats ? ", float rows" : ", CopyPixels"));
    state.SetItemsProcessed(state.iterations() * kSide * kSide);
}
// Six cases times two paths give 12 runs.
BENCHMARK(BM_Convert)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 5, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
