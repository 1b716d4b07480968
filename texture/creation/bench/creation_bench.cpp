// What creating a texture costs on top of decoding the picture. The creation is modelled without
// Direct3D: decode with SourceImage::Load, load level 0 into an A8R8G8B8 buffer with CopyPixels
// and the level-0 filter, then fill each further level from the one before with the mip filter,
// as the mip generation does. The "Level0" cases take the creation's path for a JPEG or PNG of
// the texture's size: the rows decoded straight into level 0, the same mip levels after. Beside it:
// libjpeg-turbo and libpng decoding the same bytes bare, and stb_image for reference.
#include "texture/copy/copy_pixels.h"
#include "texture/creation/bench/bare_decoders.h"
#include "texture/copy/fast_rows.h"
#include "texture/d3dx_texture.h"
#include "texture/readers/picture_rows.h"
#include "texture/source_image.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <stb/stb_image.h>

namespace {

using Bytes = std::vector<BYTE>;

// A photograph-like picture: smooth gradients with a little deterministic noise, so that the
// encoders see realistic detail.
std::vector<BYTE> Photo(UINT width, UINT height) {
    // Three bytes per pixel, red, green, blue, with rows packed without padding.
    std::vector<BYTE> rgb(size_t(width) * height * 3);
    // A fixed seed, so every run encodes the same picture.
    uint32_t state = 12345;
    for (UINT y = 0; y < height; ++y) {
        for (UINT x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            // The top four bits of the state, 0 to 15, less 8: noise from -8 to 7 added to each
            // channel.
            const int noise = int(state >> 28) - 8;
            BYTE* p = &rgb[(size_t(y) * width + x) * 3];
            // Red ramps across x and green down y; with width 1024 and x 512, red is 127 plus
            // noise, clamped to 0..255.
            p[0] = BYTE(std::min(255, std::max(0, int(x * 255 / width) + noise)));
            p[1] = BYTE(std::min(255, std::max(0, int(y * 255 / height) + noise)));
            // Blue ramps along the diagonal from 64 up to 190 before noise.
            p[2] = BYTE(
                std::min(255, std::max(0, int((x + y) * 127 / (width + height)) + 64 + noise)));
        }
    }
    return rgb;
}

// A baseline or progressive JPEG of Photo's picture, in memory.
Bytes EncodeJpeg(UINT width, UINT height, bool progressive) {
    const std::vector<BYTE> rgb = Photo(width, height);
    jpeg_compress_struct c = {};
    jpeg_error_mgr errors = {};
    // The standard error manager; on an error the library exits rather than returning.
    c.err = jpeg_std_error(&errors);
    jpeg_create_compress(&c);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates buffer and sets size; the bytes are copied out and the buffer freed
    // once compression ends.
    jpeg_mem_dest(&c, &buffer, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // jpeg_set_defaults reads in_color_space, so it comes after the fields above.
    jpeg_set_defaults(&c);
    // Quality 90, held to baseline quantisation tables.
    jpeg_set_quality(&c, 90, TRUE);
    if (progressive) {
        // Progressive scans, used for the scene's background below.
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[size_t(c.next_scanline) * width * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied before jpeg_destroy_compress, and the library's buffer is released with
    // free.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&c);
    free(buffer);
    return out;
}

void AppendPng(png_structp png, png_bytep data, png_size_t length) {
    // libpng's write callback: the Bytes given to png_set_write_fn grows by each chunk.
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

Bytes EncodePng(UINT width, UINT height) {
    const std::vector<BYTE> rgb = Photo(width, height);
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No flush callback, since the output is a vector in memory.
    png_set_write_fn(png, &out, AppendPng, nullptr);
    // 8 bits per channel RGB, not interlaced, so the rows below are written once each and in
    // order.
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (UINT y = 0; y < height; ++y) {
        png_write_row(png, const_cast<png_bytep>(&rgb[size_t(y) * width * 3]));
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A one-level DXT5 DDS of six faces (the environment cube's shape), solid blocks.
Bytes CubeDds(UINT edge) {
    // A 128-byte header of zeros; put writes a 32-bit value at a byte offset in host order.
    Bytes out(128, 0);
    const auto put = [&out](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    std::memcpy(out.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    put(12, edge);
    put(16, edge);
    put(28, 1);
    put(76, 32);
    put(80, 0x4);
    std::memcpy(&out[84], "DXT5", 4);
    put(108, 0x1000);
    put(112, 0xFE00);
    const BYTE block[16] = {0xFF, 0x00, 0x24, 0x92, 0x49, 0x24, 0x92, 0x49,
                            0x1F, 0xF8, 0xE0, 0x07, 0x1B, 0x6C, 0xB1, 0xC6};
    // Each 16-byte block covers 4 x 4 pixels, so edge 256 gives 6 x 64 x 64 = 24576 blocks after
    // the header.
    for (UINT i = 0; i < 6 * (edge / 4) * (edge / 4); ++i) {
        out.insert(out.end(), block, block + 16);
    }
    return out;
}

// The caption's shape: 512 x 128 A8R8G8B8 with all ten levels in the file.
Bytes CaptionDds() {
    Bytes out(128, 0);
    const auto put = [&out](size_t at, uint32_t v) { std::memcpy(&out[at], &v, 4); };
    std::memcpy(out.data(), "DDS ", 4);
    put(4, 124);
    put(8, 0x1 | 0x2 | 0x4 | 0x1000 | 0x20000);
    put(12, 128);
    put(16, 512);
    put(28, 10);
    put(76, 32);
    put(80, 0x41);
    put(88, 32);
    put(92, 0xFF0000);
    put(96, 0xFF00);
    put(100, 0xFF);
    put(104, 0xFF000000);
    put(108, 0x1000);
    // Level sizes halve with a floor of 1, from 512 x 128 down to 4 x 1, 2 x 1 and 1 x 1: 87383
    // pixels in all, 349532 bytes.
    size_t bytes = 0;
    for (UINT w = 512, h = 128, l = 0; l < 10;
         ++l, w = std::max(w / 2, 1u), h = std::max(h / 2, 1u)) {
        bytes += size_t(w) * h * 4;
    }
    // The level data follows the header, every byte 0x80.
    out.resize(out.size() + bytes, 0x80);
    return out;
}

// The texture's levels in A8R8G8B8, tightly pitched: fresh memory, not filled, as a texture the
// runtime creates is.
struct Chain {
    // One buffer per level, with its width and height at the same index.
    std::vector<std::unique_ptr<BYTE[]>> levels;
    std::vector<UINT> widths, heights;

    Chain(UINT width, UINT height, UINT count) {
        for (UINT i = 0; i < count; ++i) {
            // new without an initializer leaves the bytes unset, as in a texture the runtime has
            // just created.
            levels.emplace_back(new BYTE[size_t(width) * height * 4]);
            widths.push_back(width);
            heights.push_back(height);
            // Each level halves both sizes, not below 1, matching FullChain's count.
            width = std::max(width / 2, 1u);
            height = std::max(height / 2, 1u);
        }
    }
    SurfaceView View(UINT level) {
        SurfaceView view;
        view.bits = levels[level].get();
        view.format = D3DFMT_A8R8G8B8;
        // Tight pitch: four bytes per pixel with no padding; the view is one slice deep.
        view.rowPitch = widths[level] * 4;
        view.extent = PixelBox{0, 0, widths[level], heights[level], 0, 1};
        view.box = view.extent;
        return view;
    }
};

SurfaceView ImageView(const SourceImage& image) {
    SurfaceView view;
    // The decoded image's rect is both the block and the part read; the image's palette is passed
    // on as PALETTEENTRY entries.
    view.bits = const_cast<BYTE*>(image.bits);
    view.format = image.format;
    view.rowPitch = image.rowPitch;
    view.extent = image.rect;
    view.box = image.rect;
    view.palette = reinterpret_cast<const PALETTEENTRY*>(image.palette);
    return view;
}

// One face: the file's levels loaded with `filter`, the rest generated with `mipFilter`.
bool FillFace(const SourceImage& face, Chain& chain, DWORD filter, DWORD mipFilter) {
    UINT level = 0;
    // The levels the file holds are loaded with filter, up to the chain's length; the loop stops
    // at the first image without a further level.
    for (const SourceImage* image = &face; image != nullptr && level < chain.levels.size();
         image = image->nextLevel.get(), ++level) {
        if (FAILED(CopyPixels(chain.View(level), ImageView(*image), filter))) {
            return false;
        }
    }
    // The remaining levels each come from the one before. level is at least 1 here, since the
    // first loop runs once for the face itself.
    for (; level < chain.levels.size(); ++level) {
        if (FAILED(CopyPixels(chain.View(level), chain.View(level - 1), mipFilter))) {
            return false;
        }
    }
    return true;
}

UINT FullChain(UINT w, UINT h) {
    UINT n = 1;
    // Counts levels until both sizes reach 1: 1920 x 1080 halves through 960 x 540 and on to 3 x 2
    // and 1 x 1, eleven levels.
    while ((w | h) > 1) {
        w >>= 1;
        h >>= 1;
        ++n;
    }
    return n;
}

// The whole creation of one texture (`faces` 1 or 6) of width x height from `file`.
void Create(benchmark::State& state, const Bytes& file, UINT width, UINT height, UINT faces,
            DWORD filter, DWORD mipFilter, UINT levels = 0) {
    // The chains are allocated inside each timed iteration, as the texture's creation does.
    std::vector<Chain> chains;
    for (UINT f = 0; f < faces; ++f) {
        chains.emplace_back(width, height, levels != 0 ? levels : FullChain(width, height));
    }
    SourceImage image;
    if (FAILED(image.Load(file.data(), file.size(), nullptr, true))) {
        state.SkipWithError("the picture does not load");
        return;
    }
    const SourceImage* face = &image;
    // Faces follow nextFace; a file with fewer faces than asked for leaves the later chains
    // unfilled.
    for (UINT f = 0; f < faces && face != nullptr; ++f, face = face->nextFace.get()) {
        if (!FillFace(*face, chains[f], filter, mipFilter)) {
            state.SkipWithError("a level does not copy");
            return;
        }
    }
    // Keeps the compiler from discarding the work.
    benchmark::DoNotOptimize(chains[0].levels[0].get());
}

// The creation's path for a picture of the texture's size: the reader's rows straight into
// level 0 (in A8R8G8B8 where the reader writes it, otherwise in the picture's format finished by
// the fast row), then the mip levels as above.
void CreateThroughLevel0(benchmark::State& state, const Bytes& file, DWORD mipFilter,
                         UINT levels = 0) {
    std::unique_ptr<PictureRows> rows;
    // JPEG is tried first, then PNG; rows is set by whichever opens.
    if (FAILED(OpenJpegRows(file.data(), file.size(), &rows)) &&
        FAILED(OpenPngRows(file.data(), file.size(), &rows))) {
        state.SkipWithError("the picture does not open");
        return;
    }
    Chain chain(rows->width, rows->height,
                levels != 0 ? levels : FullChain(rows->width, rows->height));
    // direct when the reader can write A8R8G8B8 itself; otherwise a fast row converts from the
    // reader's own format, and without one the case is skipped.
    const bool direct = rows->Writes(D3DFMT_A8R8G8B8);
    const FastRow finish = direct ? nullptr : FindFastRow(D3DFMT_A8R8G8B8, rows->format);
    if ((!direct && finish == nullptr) || FAILED(rows->Start()) ||
        FAILED(rows->ReadRows(chain.levels[0].get(), size_t(rows->width) * 4,
                              direct ? D3DFMT_A8R8G8B8 : rows->format, finish))) {
        state.SkipWithError("the rows do not decode");
        return;
    }
    // Levels from 1 on are generated as in FillFace, each from the level before.
    for (UINT level = 1; level < chain.levels.size(); ++level) {
        if (FAILED(CopyPixels(chain.View(level), chain.View(level - 1), mipFilter))) {
            state.SkipWithError("a level does not copy");
            return;
        }
    }
    benchmark::DoNotOptimize(chain.levels[0].get());
}

// The scene's arguments: POINT for level 0 and for the mips, while a user's picture is loaded with
// TRIANGLE.
constexpr DWORD kSceneFilter = D3DX_FILTER_POINT;
constexpr DWORD kSceneUserFilter = D3DX_FILTER_TRIANGLE;
// The same default as CopyFilter's in the surface loader, with BOX for generating the mips.
constexpr DWORD kDefaultFilter = D3DX_FILTER_TRIANGLE | D3DX_FILTER_DITHER;
constexpr DWORD kDefaultMipFilter = D3DX_FILTER_BOX;

const Bytes& Jpeg1024() {
    // Encoded on first use and kept for every later benchmark.
    static const Bytes file = EncodeJpeg(1024, 1024, false);
    return file;
}
const Bytes& Png1080() {
    static const Bytes file = EncodePng(1920, 1080);
    return file;
}
const Bytes& Jpeg4000() {
    static const Bytes file = EncodeJpeg(4000, 3000, false);
    return file;
}

void BareJpeg(benchmark::State& state, const Bytes& file) {
    // Times libjpeg alone on the same bytes as the creation cases.
    for (auto _ : state) {
        const std::vector<BYTE> pixels = bare::DecodeJpeg(file);
        // An empty buffer means libjpeg refused the file.
        if (pixels.empty()) {
            state.SkipWithError("libjpeg failed");
            return;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_JpegBareLibjpeg(benchmark::State& state) {
    BareJpeg(state, Jpeg1024());
}

void BM_JpegStbImage(benchmark::State& state) {
    const Bytes& file = Jpeg1024();
    for (auto _ : state) {
        int w, h, n;
        // 3 asks stb_image for three components, the pictures' own count.
        stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 3);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

void BM_JpegCreateSceneArguments(benchmark::State& state) {
    for (auto _ : state) {
        Create(state, Jpeg1024(), 1024, 1024, 1, kSceneFilter, kSceneFilter);
    }
}

// The parts of the scene's creation: the reader alone, and the reader with level 0.
void BM_JpegLoadOnly(benchmark::State& state) {
    const Bytes& file = Jpeg1024();
    for (auto _ : state) {
        SourceImage image;
        // Only the decode, with no texture levels.
        benchmark::DoNotOptimize(image.Load(file.data(), file.size(), nullptr, true));
    }
}

void BM_JpegLoadAndLevel0(benchmark::State& state) {
    for (auto _ : state) {
        // With levels 1 the chain holds only level 0, so no mip is generated.
        Create(state, Jpeg1024(), 1024, 1024, 1, kSceneFilter, kSceneFilter, 1);
    }
}

void BM_JpegCreateDefaults(benchmark::State& state) {
    for (auto _ : state) {
        Create(state, Jpeg1024(), 1024, 1024, 1, kDefaultFilter, kDefaultMipFilter);
    }
}

void BM_JpegLevel0SceneArguments(benchmark::State& state) {
    for (auto _ : state) {
        CreateThroughLevel0(state, Jpeg1024(), kSceneFilter);
    }
}

void BM_JpegLevel0Only(benchmark::State& state) {
    for (auto _ : state) {
        // Only level 0, through the reader's rows.
        CreateThroughLevel0(state, Jpeg1024(), kSceneFilter, 1);
    }
}

void BM_JpegLevel0Defaults(benchmark::State& state) {
    for (auto _ : state) {
        CreateThroughLevel0(state, Jpeg1024(), kDefaultMipFilter);
    }
}

void BM_PngBareLibpng(benchmark::State& state) {
    const Bytes& file = Png1080();
    for (auto _ : state) {
        // The bare libpng decode keeps the file's RGB rows as they are.
        const std::vector<BYTE> pixels = bare::DecodePng(file);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void BM_PngStbImage(benchmark::State& state) {
    const Bytes& file = Png1080();
    for (auto _ : state) {
        int w, h, n;
        stbi_uc* pixels = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 3);
        benchmark::DoNotOptimize(pixels);
        stbi_image_free(pixels);
    }
}

// A device that needs no powers of two keeps 1920 x 1080.
void BM_PngCreateSceneArguments(benchmark::State& state) {
    for (auto _ : state) {
        // The user's filter loads level 0, and the mips use the scene filter.
        Create(state, Png1080(), 1920, 1080, 1, kSceneUserFilter, kSceneFilter);
    }
}

void BM_PngCreateDefaults(benchmark::State& state) {
    for (auto _ : state) {
        Create(state, Png1080(), 1920, 1080, 1, kDefaultFilter, kDefaultMipFilter);
    }
}

void BM_PngLevel0SceneArguments(benchmark::State& state) {
    for (auto _ : state) {
        CreateThroughLevel0(state, Png1080(), kSceneFilter);
    }
}

void BM_PngLevel0Defaults(benchmark::State& state) {
    for (auto _ : state) {
        CreateThroughLevel0(state, Png1080(), kDefaultMipFilter);
    }
}

// The scene's four resource textures, one after the other.
void BM_SceneResourceTextures(benchmark::State& state) {
    // Encoded once; the background is the progressive JPEG.
    static const Bytes background = EncodeJpeg(1024, 1024, true);
    static const Bytes film = EncodeJpeg(256, 256, false);
    static const Bytes caption = CaptionDds();
    static const Bytes cube = CubeDds(256);
    for (auto _ : state) {
        CreateThroughLevel0(state, background, kSceneFilter);
        // The caption file holds all ten levels that FullChain gives for 512 x 128, so no level is
        // generated.
        Create(state, caption, 512, 128, 1, kSceneFilter, kSceneFilter);
        CreateThroughLevel0(state, film, kSceneFilter);
        // Six faces with MIRROR set on both filters; each face's single level in the file is
        // loaded and the rest generated.
        Create(state, cube, 256, 256, 6, kSceneFilter | D3DX_FILTER_MIRROR,
               kSceneFilter | D3DX_FILTER_MIRROR);
    }
}

// The largest picture a user may pick, stretched to a 2048 x 2048 texture with the scene's
// filters.
void BM_LargePictureBareLibjpeg(benchmark::State& state) {
    BareJpeg(state, Jpeg4000());
}

void BM_LargePictureCreate(benchmark::State& state) {
    for (auto _ : state) {
        // 4000 x 3000 loaded into 2048 x 2048 with TRIANGLE, with the mips made with POINT.
        Create(state, Jpeg4000(), 2048, 2048, 1, kSceneUserFilter, kSceneFilter);
    }
}

// Every case is reported in milliseconds.
BENCHMARK(BM_JpegBareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegStbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegCreateSceneArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegCreateDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLoadAndLevel0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLevel0SceneArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLevel0Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JpegLevel0Only)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngBareLibpng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngStbImage)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngCreateSceneArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngCreateDefaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLevel0SceneArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngLevel0Defaults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneResourceTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePictureBareLibjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LargePictureCreate)->Unit(benchmark::kMillisecond);

} // namespace

// Google Benchmark's main runs the registered cases.
BENCHMARK_MAIN();
