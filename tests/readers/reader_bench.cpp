// SourceImage::Load beside a bare decode of the same bytes by libjpeg, libpng and stb_image
// (stb_image only here, as a reference): a 1024 x 1024 baseline JPEG and a 1920 x 1080 RGB PNG.
// Host only; see docs/picture-readers.md for the figures and the command.
#include "tests/readers/picture_builders.h"
#include "texture/source_image.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

namespace {

// A smooth picture with some fine detail, so that both codecs do typical work.
Bytes Picture(unsigned width, unsigned height) {
    // Pixels are packed as three bytes each, with no row padding. The first channel swings 128 ±
    // 100. The second is a horizontal ramp XORed with the low three bits of x * y for fine detail.
    // The third is a vertical ramp.
    Bytes rgb(size_t{width} * height * 3);
    for (unsigned y = 0; y < height; ++y) {
        for (unsigned x = 0; x < width; ++x) {
            BYTE* p = &rgb[(size_t{y} * width + x) * 3];
            p[0] = static_cast<BYTE>(128 + 100 * std::sin(x * 0.013) * std::cos(y * 0.021));
            p[1] = static_cast<BYTE>((x * 255) / width ^ ((x * y) & 7));
            p[2] = static_cast<BYTE>((y * 255) / height);
        }
    }
    return rgb;
}

const Bytes& Jpeg() {
    // Static: encoded on the first call, which each benchmark makes before its timed loop, so the
    // encoding is never timed.
    static const Bytes file = EncodeJpeg(1024, 1024, 3, Picture(1024, 1024), false);
    return file;
}

const Bytes& Png() {
    static const Bytes file = [] {
        PngDescription d;
        d.width = 1920;
        d.height = 1080;
        // PNG colour type 2 is RGB, matching the three-byte samples of Picture.
        d.colourType = 2;
        d.pixels = Picture(1920, 1080);
        return EncodePng(d);
    }();
    return file;
}

void LoadThroughSourceImage(benchmark::State& state, const Bytes& file) {
    // A new SourceImage each iteration, so allocating and freeing the record are timed with the
    // decode. info is not asked for.
    for (auto _ : state) {
        SourceImage image;
        if (image.Load(file.data(), file.size(), nullptr, true) != S_OK)
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(image.bits);
    }
}

void BM_JpegSourceImage(benchmark::State& state) {
    LoadThroughSourceImage(state, Jpeg());
}

void BM_PngSourceImage(benchmark::State& state) {
    LoadThroughSourceImage(state, Png());
}

void BM_JpegBareLibjpeg(benchmark::State& state) {
    const Bytes& file = Jpeg();
    for (auto _ : state) {
        // A new picture each time, as the loader makes one.
        std::vector<BYTE> out(1024 * 1024 * 3);
        jpeg_decompress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_decompress(&cinfo);
        jpeg_mem_src(&cinfo, file.data(), static_cast<unsigned long>(file.size()));
        jpeg_read_header(&cinfo, TRUE);
        jpeg_start_decompress(&cinfo);
        while (cinfo.output_scanline < cinfo.output_height) {
            // Scanlines are written straight into the buffer, one at a time, at 1024 x 3 bytes a
            // row.
            JSAMPROW row = out.data() + size_t{cinfo.output_scanline} * 1024 * 3;
            jpeg_read_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_decompress(&cinfo);
        jpeg_destroy_decompress(&cinfo);
        benchmark::DoNotOptimize(out.data());
    }
}

struct PngInput {
    // position is the offset of the next byte ReadPngBytes hands to libpng; it starts at 0 for
    // each decode.
    const Bytes* file;
    size_t position;
};

void ReadPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* in = static_cast<PngInput*>(png_get_io_ptr(png));
    // Copies the count bytes libpng asks for from the current position, then moves past them.
    std::memcpy(out, in->file->data() + in->position, count);
    in->position += count;
}

void BM_PngBareLibpng(benchmark::State& state) {
    const Bytes& file = Png();
    for (auto _ : state) {
        std::vector<BYTE> out(1920 * 1080 * 3);
        std::vector<png_bytep> rows(1080);
        // Row pointers into one buffer, 1920 x 3 bytes apart.
        for (unsigned y = 0; y < 1080; ++y)
            rows[y] = out.data() + size_t{y} * 1920 * 3;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        PngInput input = {&file, 0};
        png_set_read_fn(png, &input, ReadPngBytes);
        png_read_info(png, info);
        // No transforms are set, so rows come out as stored in the file.
        png_read_update_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
}

void DecodeWithStb(benchmark::State& state, const Bytes& file) {
    for (auto _ : state) {
        int width = 0, height = 0, channels = 0;
        // Asking for 0 components keeps the file's own channel count.
        stbi_uc* pixels = stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &width,
                                                &height, &channels, 0);
        if (pixels == nullptr)
            state.SkipWithError("stb_image failed");
        benchmark::DoNotOptimize(pixels);
        // Freed inside the loop, so freeing is timed like the loader's record teardown.
        stbi_image_free(pixels);
    }
}

void BM_JpegStbImage(benchmark::State& state) {
    DecodeWithStb(state, Jpeg());
}

void BM_PngStbImage(benchmark::State& state) {
    DecodeWithStb(state, Png());
}

// Each codec's bare decode, the loader and stb_image run side by side, reported in milliseconds.
BENCHMARK(BM_JpegBareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegSourceImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegStbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngSourceImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngStbImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
