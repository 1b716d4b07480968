// Speed of row conversion and DXT block codecs, and the quality (PSNR) of our DXT encoder beside
// libsquish and stb_dxt on the same pictures. All pictures are decoded by our decoder.
#include "bmp_picture.h"
#include "texture/codecs/dxt_block.h"
#include "texture/codecs/format_codec.h"
#include "texture/copy/fast_rows.h"

#include <benchmark/benchmark.h>
#include <squish.h>

#define STB_DXT_IMPLEMENTATION
#include <stb/stb_dxt.h>

#include <cmath>
#include <emmintrin.h>
#include <cstring>
#include <vector>

namespace {

// ---- Pictures -------------------------------------------------------------------------------

uint32_t Hash(uint32_t x) {
    // Mixes every input bit into the output with xor-shifts and multiplications, so nearby inputs
    // give unrelated values.
    x ^= x >> 16;
    x *= 0x7FEB352D;
    x ^= x >> 15;
    x *= 0x846CA68B;
    return x ^ (x >> 16);
}

// Smooth value noise in 0..1 over a lattice of `cell` pixels.
float ValueNoise(int x, int y, int cell, uint32_t seed) {
    // Lattice cell and position inside it. Callers pass non-negative x and y, so the integer
    // division and remainder give fx and fy in [0, 1).
    const int cx = x / cell;
    const int cy = y / cell;
    const float fx = float(x % cell) / cell;
    const float fy = float(y % cell) / cell;
    // Value at lattice point (i, j): the hash of the mixed coordinates and seed, with the low 16
    // bits scaled to 0..1.
    auto at = [&](int i, int j) {
        return (Hash(uint32_t(i) * 73856093u ^ uint32_t(j) * 19349663u ^ seed) & 0xFFFF) / 65535.0f;
    };
    // Smoothstep 3t² − 2t³ flattens the slope at lattice points. For example, fx = 0.25 gives sx =
    // 0.15625, and fx = 0.5 gives 0.5.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    // Bilinear blend of the four corner values, first along x and then along y.
    const float top = at(cx, cy) + (at(cx + 1, cy) - at(cx, cy)) * sx;
    const float bottom = at(cx, cy + 1) + (at(cx + 1, cy + 1) - at(cx, cy + 1)) * sx;
    return top + (bottom - top) * sy;
}

uint8_t Byte(float v) {
    // Clamps to [0, 1] and rounds to nearest. For example, 0.5 becomes 127.5 and rounds to 128,
    // and values above 1 give 255.
    return uint8_t(std::lround(std::fmin(1.0f, std::fmax(0.0f, v)) * 255));
}

// Photo-like detail: four octaves of noise per channel, alpha from a slower noise.
RgbaPicture NoisePicture() {
    // A 256 x 256 picture.
    RgbaPicture p;
    p.width = p.height = 256;
    p.rgba.resize(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* px = &p.rgba[(y * 256 + x) * 4];
            for (int c = 0; c < 4; ++c) {
                float v = 0;
                float weight = 0.5f;
                // Colour channels sum cells 32, 16, 8 and 4 with weights 0.5 down to 0.0625. Alpha
                // starts at cell 64 and adds one more octave. The seed c * 7 + cell differs per
                // channel and octave, and the factor 1.1 stretches the sum with Byte clamping any
                // overshoot.
                for (int cell = c == 3 ? 64 : 32; cell >= 4; cell /= 2, weight *= 0.5f) {
                    v += weight * ValueNoise(x, y, cell, uint32_t(c * 7 + cell));
                }
                px[c] = Byte(v * 1.1f);
            }
        }
    }
    return p;
}

// Gradients with a soft diagonal edge, like sky and soap film.
RgbaPicture GradientPicture() {
    RgbaPicture p;
    p.width = p.height = 256;
    p.rgba.resize(256 * 256 * 4);
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            // Logistic step across the diagonal. It is 0.5 where x = y, tends to 0 for x < y and
            // to 1 for x > y. At x = y + 6 it is about 0.73.
            const float edge = 1 / (1 + std::exp(-(x - y) / 6.0f));
            uint8_t* px = &p.rgba[(y * 256 + x) * 4];
            // Red rises with x, and green runs from 0.2 to 0.8 across the edge. Blue falls with y,
            // and alpha goes from 0.1 at (0, 0) to 1.0 at (255, 255).
            px[0] = Byte(x / 255.0f);
            px[1] = Byte(0.2f + 0.6f * edge);
            px[2] = Byte(1 - y / 255.0f);
            px[3] = Byte(0.1f + 0.9f * (x + y) / 510.0f);
        }
    }
    return p;
}

// The saver's preview bitmap, cropped to whole blocks, with a radial alpha.
RgbaPicture BubblePicture() {
    RgbaPicture p;
    // If the bitmap can't be read, the gradient picture stands in, so all three picture slots
    // still exist.
    if (!ReadBmp24(QUENBREL_PREVIEW_BMP, p)) {
        return GradientPicture();
    }
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            // Offsets from the centre relative to the size, in [-0.5, 0.5), giving alpha 1 − 3.2
            // r². At the centre this is 255. At the middle of an edge it is 1 − 0.8 = 0.2, which
            // is 51. At a corner it is −0.6, which clamps to 0.
            const float dx = (x - p.width / 2.0f) / p.width;
            const float dy = (y - p.height / 2.0f) / p.height;
            p.rgba[(size_t(y) * p.width + x) * 4 + 3] = Byte(1 - 1.6f * (dx * dx + dy * dy) * 2);
        }
    }
    RgbaPicture cropped;
    // Masking with ~3 rounds down to a multiple of 4 so every block is whole. For example, 301
    // becomes 300. Each row's leading cropped.width texels are appended.
    cropped.width = p.width & ~3;
    cropped.height = p.height & ~3;
    for (int y = 0; y < cropped.height; ++y) {
        const uint8_t* row = &p.rgba[size_t(y) * p.width * 4];
        cropped.rgba.insert(cropped.rgba.end(), row, row + cropped.width * 4);
    }
    return cropped;
}

const RgbaPicture& Picture(int index) {
    // Built once on the first call and shared by every benchmark after it. The index must be 0, 1
    // or 2, matching kPictureNames.
    static const RgbaPicture pictures[3] = {BubblePicture(), GradientPicture(), NoisePicture()};
    return pictures[index];
}

const char* const kPictureNames[3] = {"bubbles", "gradients", "noise"};

// ---- Row conversion --------------------------------------------------------------------------

SurfaceView View(D3DFORMAT format, std::vector<BYTE>& bytes, UINT bytesPerPixel, UINT width,
                 UINT height, const PALETTEENTRY* palette) {
    // Tightly packed storage. The view points into `bytes`, so the vector must outlive the view
    // and must not be resized afterwards.
    bytes.resize(size_t(width) * height * bytesPerPixel);
    SurfaceView view;
    view.bits = bytes.data();
    view.format = format;
    view.rowPitch = width * bytesPerPixel;
    view.extent = {0, 0, width, height, 0, 1};
    view.box = view.extent;
    view.palette = palette;
    return view;
}

const PALETTEENTRY* TestPalette() {
    // Refills the static table on each call with the same values and returns a pointer to it. Red
    // comes from bits 0–2 times 36 and green from bits 3–5 times 36. Blue comes from bits 6–7
    // times 85, and peFlags is 255.
    static PALETTEENTRY palette[256];
    for (int i = 0; i < 256; ++i) {
        palette[i] = {BYTE((i & 7) * 36), BYTE(((i >> 3) & 7) * 36), BYTE((i >> 6) * 85), 255};
    }
    return palette;
}

struct FormatUnderTest {
    D3DFORMAT format;
    UINT bytesPerPixel;
};

// Reads every row of a 256 x 256 source and writes it to the destination, per iteration.
void RowConversion(benchmark::State& state, FormatUnderTest from, FormatUnderTest to) {
    // Every conversion starts from the gradient picture.
    const RgbaPicture& picture = Picture(1);
    const UINT size = 256;
    std::vector<BYTE> sourceBytes;
    std::vector<BYTE> destinationBytes;
    const SurfaceView source =
        View(from.format, sourceBytes, from.bytesPerPixel, size, size, TestPalette());
    const SurfaceView destination =
        View(to.format, destinationBytes, to.bytesPerPixel, size, size, TestPalette());
    {
        // Fills the source once, before timing, by writing float rows through a codec for its own
        // format. The block closes so this codec is gone before the timed loop.
        std::unique_ptr<FormatCodec> fill = CreateFormatCodec(source);
        std::vector<FloatPixel> row(size);
        for (UINT y = 0; y < size; ++y) {
            for (UINT x = 0; x < size; ++x) {
                const uint8_t* p = &picture.rgba[(y * size + x) * 4];
                row[x] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
            }
            fill->WriteRow(y, 0, row.data());
        }
    }
    std::vector<FloatPixel> row(size);
    // Codecs are created anew in each iteration, so their setup is part of the measured time. The
    // writer is told the reader's kind before any row passes.
    for (auto _ : state) {
        std::unique_ptr<FormatCodec> reader = CreateFormatCodec(source);
        std::unique_ptr<FormatCodec> writer = CreateFormatCodec(destination);
        writer->PairWithSource(reader->Kind());
        for (UINT y = 0; y < size; ++y) {
            reader->ReadRow(y, 0, row.data());
            writer->WriteRow(y, 0, row.data());
        }
        benchmark::DoNotOptimize(destinationBytes.data());
    }
    // One item per texel converted.
    state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}

const FormatUnderTest kA8R8G8B8 = {D3DFMT_A8R8G8B8, 4};
const FormatUnderTest kX8R8G8B8 = {D3DFMT_X8R8G8B8, 4};
const FormatUnderTest kR5G6B5 = {D3DFMT_R5G6B5, 2};
const FormatUnderTest kL8 = {D3DFMT_L8, 1};
const FormatUnderTest kP8 = {D3DFMT_P8, 1};

// Each conversion is timed in both directions.
BENCHMARK_CAPTURE(RowConversion, A8R8G8B8_to_X8R8G8B8, kA8R8G8B8, kX8R8G8B8);
BENCHMARK_CAPTURE(RowConversion, X8R8G8B8_to_A8R8G8B8, kX8R8G8B8, kA8R8G8B8);
BENCHMARK_CAPTURE(RowConversion, A8R8G8B8_to_R5G6B5, kA8R8G8B8, kR5G6B5);
BENCHMARK_CAPTURE(RowConversion, R5G6B5_to_A8R8G8B8, kR5G6B5, kA8R8G8B8);
BENCHMARK_CAPTURE(RowConversion, A8R8G8B8_to_L8, kA8R8G8B8, kL8);
BENCHMARK_CAPTURE(RowConversion, L8_to_A8R8G8B8, kL8, kA8R8G8B8);
BENCHMARK_CAPTURE(RowConversion, A8R8G8B8_to_P8, kA8R8G8B8, kP8);
BENCHMARK_CAPTURE(RowConversion, P8_to_A8R8G8B8, kP8, kA8R8G8B8);

// A8R8G8B8 to P8 as above, but every iteration with a palette the last one did not have (one
// entry changes), so the search's cell lists are made anew each time: the cost of a first copy.
void RowConversionToP8NewPalette(benchmark::State& state) {
    const RgbaPicture& picture = Picture(1);
    const UINT size = 256;
    PALETTEENTRY palette[256];
    // A private copy of the palette, so the changes below leave the shared test palette untouched.
    std::memcpy(palette, TestPalette(), sizeof palette);
    std::vector<BYTE> sourceBytes;
    std::vector<BYTE> destinationBytes;
    const SurfaceView source = View(D3DFMT_A8R8G8B8, sourceBytes, 4, size, size, nullptr);
    const SurfaceView destination = View(D3DFMT_P8, destinationBytes, 1, size, size, palette);
    std::vector<FloatPixel> row(size);
    {
        std::unique_ptr<FormatCodec> fill = CreateFormatCodec(source);
        for (UINT y = 0; y < size; ++y) {
            for (UINT x = 0; x < size; ++x) {
                const uint8_t* p = &picture.rgba[(y * size + x) * 4];
                row[x] = {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
            }
            fill->WriteRow(y, 0, row.data());
        }
    }
    // `change` wraps after 256 iterations, but each value still differs from the one used in the
    // iteration before.
    BYTE change = 0;
    for (auto _ : state) {
        // Only peFlags of entry 255 changes, and it changes before the writer is created from a
        // view that points at this palette.
        palette[255].peFlags = ++change;
        std::unique_ptr<FormatCodec> reader = CreateFormatCodec(source);
        std::unique_ptr<FormatCodec> writer = CreateFormatCodec(destination);
        writer->PairWithSource(reader->Kind());
        for (UINT y = 0; y < size; ++y) {
            reader->ReadRow(y, 0, row.data());
            writer->WriteRow(y, 0, row.data());
        }
        benchmark::DoNotOptimize(destinationBytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * size * size);
}
BENCHMARK(RowConversionToP8NewPalette);

// ---- DXT encoders under comparison --------------------------------------------------------------

enum Encoder { kOurs, kSquish, kStb };
// Indexed by Encoder values.
const char* const kEncoderNames[3] = {"ours", "libsquish", "stb_dxt_highqual"};

// Bytes to floats, i / 255.0f as the encoders are given them, four channels at once (the same
// IEEE division in every lane).
void ToFloatPixels(bool dxt5, const uint8_t rgba[64], FloatPixel pixels[16]) {
    // Converts four pixels per pass. Bytes widen to 16-bit and then 32-bit lanes, so each words[i]
    // holds one pixel's four channels. That pixel's four floats are stored starting at its r
    // member.
    const __m128 of255 = _mm_set1_ps(255.0f);
    const __m128i zero = _mm_setzero_si128();
    for (int t = 0; t < 16; t += 4) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rgba + 4 * t));
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i high = _mm_unpackhi_epi8(bytes, zero);
        const __m128i words[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                                  _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
        for (int i = 0; i < 4; ++i) {
            _mm_storeu_ps(&pixels[t + i].r, _mm_div_ps(_mm_cvtepi32_ps(words[i]), of255));
            // For DXT1, alpha is set to 1 after the store, so our encoder sees opaque pixels.
            if (!dxt5) {
                pixels[t + i].a = 1.0f;
            }
        }
    }
}

void EncodeBlock(Encoder encoder, bool dxt5, const uint8_t rgba[64], BYTE* block) {
    switch (encoder) {
    case kOurs: {
        FloatPixel pixels[16];
        ToFloatPixels(dxt5, rgba, pixels);
        dxt5 ? EncodeBlockDxt5(block, pixels) : EncodeBlockDxt1(block, pixels);
        break;
    }
    case kSquish: {
        // Copies the bytes so the alpha can be forced to 255 for DXT1 without touching the
        // caller's block. The loop condition skips this for DXT5.
        uint8_t copy[64];
        std::memcpy(copy, rgba, 64);
        for (int t = 0; !dxt5 && t < 16; ++t) {
            copy[4 * t + 3] = 255;
        }
        squish::Compress(copy, block, dxt5 ? squish::kDxt5 : squish::kDxt1);
        break;
    }
    case kStb:
        // stb gets the bytes unchanged, with its alpha flag set only for DXT5.
        stb_compress_dxt_block(block, rgba, dxt5 ? 1 : 0, STB_DXT_HIGHQUAL);
        break;
    }
}

// The 4 x 4 texels of block (bx, by) as RGBA bytes.
void GatherBlock(const RgbaPicture& picture, int bx, int by, uint8_t rgba[64]) {
    // Each texel row of the block is 16 bytes. For block (2, 1) of a 256-wide picture, row y
    // starts at texel (4 + y) * 256 + 8, times 4 bytes.
    for (int y = 0; y < 4; ++y) {
        std::memcpy(rgba + 16 * y, &picture.rgba[(size_t(by * 4 + y) * picture.width + bx * 4) * 4],
                    16);
    }
}

std::vector<BYTE> EncodePicture(Encoder encoder, bool dxt5, const RgbaPicture& picture) {
    // Blocks are laid out in row-major order, 8 bytes each for DXT1 and 16 for DXT5. A 256 x 256
    // picture gives 64 * 64 * 8 = 32768 bytes in DXT1.
    const int blockBytes = dxt5 ? 16 : 8;
    std::vector<BYTE> blocks(size_t(picture.width / 4) * (picture.height / 4) * blockBytes);
    BYTE* out = blocks.data();
    for (int by = 0; by < picture.height / 4; ++by) {
        int bx = 0;
        // Ours takes a row's blocks eight at a time, as the surface encoder does.
        for (; encoder == kOurs && bx < picture.width / 4; bx += 8) {
            // The last group of a row may be short. A row of 75 blocks gives nine groups of eight
            // and one of three. This loop runs only for ours and leaves bx at or past the row's
            // end, so the single-block loop below does nothing for it.
            const int count = std::min(8, picture.width / 4 - bx);
            FloatPixel pixels[8][16];
            BYTE* blocksOut[8];
            const FloatPixel* in[8];
            for (int i = 0; i < count; ++i) {
                uint8_t rgba[64];
                GatherBlock(picture, bx + i, by, rgba);
                ToFloatPixels(dxt5, rgba, pixels[i]);
                // Output pointers advance in block order, so grouped blocks land where the
                // one-at-a-time path would put them.
                blocksOut[i] = out;
                out += blockBytes;
                in[i] = pixels[i];
            }
            dxt5 ? EncodeBlockGroupDxt5(blocksOut, in, UINT(count))
                 : EncodeBlockGroupDxt1(blocksOut, in, UINT(count));
        }
        for (; bx < picture.width / 4; ++bx, out += blockBytes) {
            uint8_t rgba[64];
            GatherBlock(picture, bx, by, rgba);
            EncodeBlock(encoder, dxt5, rgba, out);
        }
    }
    return blocks;
}

double Psnr(double squares, double count) {
    // 10·log10(255² · count / sum of squared errors), capped at 99 when there is no error. A mean
    // squared error of 1 gives about 48.13 dB.
    return squares == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 * count / squares);
}

// Encoding speed, and the PSNR of the decoded picture (colour; alpha for DXT5) as counters.
void Encode(benchmark::State& state, bool dxt5) {
    // range(0) selects the encoder and range(1) the picture.
    const Encoder encoder = Encoder(state.range(0));
    const RgbaPicture& picture = Picture(int(state.range(1)));
    std::vector<BYTE> blocks;
    for (auto _ : state) {
        // Each iteration replaces the blocks. The last result is kept for the quality measurement
        // after timing.
        blocks = EncodePicture(encoder, dxt5, picture);
        benchmark::DoNotOptimize(blocks.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * picture.width * picture.height);
    state.SetLabel(std::string(kEncoderNames[encoder]) + " " + kPictureNames[state.range(1)]);

    // Quality is measured outside the timed loop by decoding each block with our decoder and
    // comparing it with the original bytes.
    double colorSquares = 0;
    double alphaSquares = 0;
    const BYTE* block = blocks.data();
    for (int by = 0; by < picture.height / 4; ++by) {
        for (int bx = 0; bx < picture.width / 4; ++bx, block += dxt5 ? 16 : 8) {
            FloatPixel decoded[16];
            dxt5 ? DecodeBlockDxt5(decoded, block) : DecodeBlockDxt1(decoded, block);
            uint8_t rgba[64];
            GatherBlock(picture, bx, by, rgba);
            for (int t = 0; t < 16; ++t) {
                const float got[4] = {decoded[t].r, decoded[t].g, decoded[t].b, decoded[t].a};
                for (int c = 0; c < 4; ++c) {
                    // The decoded value is rounded back to a byte before its difference with the
                    // original is taken. For DXT1, alpha errors add 0.
                    const double d = std::lround(got[c] * 255) - double(rgba[4 * t + c]);
                    (c < 3 ? colorSquares : alphaSquares) += c < 3 || dxt5 ? d * d : 0;
                }
            }
        }
    }
    const double texels = double(picture.width) * picture.height;
    // Colour error is averaged over three channels per texel. Alpha is reported only for DXT5.
    state.counters["psnr_rgb"] = Psnr(colorSquares, texels * 3);
    if (dxt5) {
        state.counters["psnr_alpha"] = Psnr(alphaSquares, texels);
    }
}

void EncodeDxt1(benchmark::State& state) {
    Encode(state, false);
}
void EncodeDxt5(benchmark::State& state) {
    Encode(state, true);
}
// Each format runs every combination of three encoders and three pictures, nine cases in all.
BENCHMARK(EncodeDxt1)->ArgsProduct({{kOurs, kSquish, kStb}, {0, 1, 2}});
BENCHMARK(EncodeDxt5)->ArgsProduct({{kOurs, kSquish, kStb}, {0, 1, 2}});

// ---- DXT decoding -------------------------------------------------------------------------------

// Block decoding alone, into 16 pixels per block.
void DecodeBlocks(benchmark::State& state, D3DFORMAT format) {
    const bool dxt5 = format == D3DFMT_DXT5;
    // The blocks are the noise picture encoded by stb, built before timing.
    const std::vector<BYTE> blocks = EncodePicture(kStb, dxt5, Picture(2));
    const BlockFormat* codec = FindBlockFormat(format);
    std::vector<FloatPixel> out(16);
    for (auto _ : state) {
        for (size_t at = 0; at < blocks.size(); at += codec->blockBytes) {
            // The last argument is the output row stride in pixels, as BlockCodec passes its band
            // width. A stride of 4 packs the block's 16 pixels contiguously into `out`.
            codec->decode(&blocks[at], out.data(), 4);
            benchmark::DoNotOptimize(out.data());
        }
    }
    // One item per texel, 16 per block.
    state.SetItemsProcessed(int64_t(state.iterations()) * (blocks.size() / codec->blockBytes) * 16);
}
BENCHMARK_CAPTURE(DecodeBlocks, DXT1, D3DFMT_DXT1);
BENCHMARK_CAPTURE(DecodeBlocks, DXT5, D3DFMT_DXT5);

// A 256 x 256 block surface read row by row through the block codec (one band per block row);
// with `toArgb`, each row is also written to D3DFMT_A8R8G8B8, as the scene's cube faces are.
void DecodeSurface(benchmark::State& state, D3DFORMAT format, bool toArgb) {
    const bool dxt5 = format == D3DFMT_DXT5;
    std::vector<BYTE> blocks = EncodePicture(kStb, dxt5, Picture(2));
    SurfaceView source;
    source.bits = blocks.data();
    source.format = format;
    // One block row per pitch step: 64 blocks of 8 bytes (512) for DXT1 or 16 bytes (1024) for
    // DXT5.
    source.rowPitch = 64 * (dxt5 ? 16 : 8);
    source.extent = {0, 0, 256, 256, 0, 1};
    source.box = source.extent;
    std::vector<BYTE> argbBytes;
    const SurfaceView argb = View(D3DFMT_A8R8G8B8, argbBytes, 4, 256, 256, nullptr);
    std::vector<FloatPixel> row(256);
    for (auto _ : state) {
        // The reader decodes a whole block row into its band on rows 0, 4, 8, and so on, and
        // serves the next three rows from that band.
        std::unique_ptr<FormatCodec> reader = CreateFormatCodec(source);
        // With toArgb false there is no writer, and only the reading is timed.
        std::unique_ptr<FormatCodec> writer = toArgb ? CreateFormatCodec(argb) : nullptr;
        for (UINT y = 0; y < 256; ++y) {
            reader->ReadRow(y, 0, row.data());
            if (writer) {
                writer->WriteRow(y, 0, row.data());
            }
            benchmark::DoNotOptimize(row.data());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK_CAPTURE(DecodeSurface, DXT1_rows, D3DFMT_DXT1, false);
BENCHMARK_CAPTURE(DecodeSurface, DXT5_rows, D3DFMT_DXT5, false);
BENCHMARK_CAPTURE(DecodeSurface, DXT5_to_A8R8G8B8, D3DFMT_DXT5, true);

// DXT5 blocks of a 256 x 256 picture into A8R8G8B8 through the copy engine's fast copy (the
// scene's cube faces take it), beside libsquish decoding the same blocks to RGBA bytes. Argument:
// 0 = the noise picture encoded by stb_dxt, 1 = random block bytes.
std::vector<BYTE> Dxt5Blocks(int kind) {
    // Kind 1 fills 64 * 64 blocks of 16 bytes, the size of a 256 x 256 DXT5 surface, with bytes
    // from chained hashes of seed 7.
    if (kind == 0) {
        return EncodePicture(kStb, true, Picture(2));
    }
    std::vector<BYTE> blocks(64 * 64 * 16);
    uint32_t seed = 7;
    for (BYTE& b : blocks) {
        seed = Hash(seed);
        b = BYTE(seed);
    }
    return blocks;
}

void Dxt5FastCopy(benchmark::State& state) {
    std::vector<BYTE> blocks = Dxt5Blocks(int(state.range(0)));
    SurfaceView source;
    source.bits = blocks.data();
    source.format = D3DFMT_DXT5;
    source.rowPitch = 64 * 16;
    source.extent = {0, 0, 256, 256, 0, 1};
    source.box = source.extent;
    std::vector<BYTE> argbBytes;
    const SurfaceView argb = View(D3DFMT_A8R8G8B8, argbBytes, 4, 256, 256, nullptr);
    // Looks up a direct copy for this destination and source pair. If none exists, the benchmark
    // reports an error instead of timing.
    const FastCopy copy = FindFastCopy(argb, source);
    if (!copy) {
        state.SkipWithError("no fast copy for DXT5 to A8R8G8B8");
        return;
    }
    for (auto _ : state) {
        copy(argb, source);
        benchmark::DoNotOptimize(argbBytes.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(Dxt5FastCopy)->Arg(0)->Arg(1);

void Dxt5Squish(benchmark::State& state) {
    const std::vector<BYTE> blocks = Dxt5Blocks(int(state.range(0)));
    std::vector<uint8_t> rgba(256 * 256 * 4);
    for (auto _ : state) {
        // Decodes every block into one 256 x 256 RGBA byte picture per iteration.
        squish::DecompressImage(rgba.data(), 256, 256, blocks.data(), squish::kDxt5);
        benchmark::DoNotOptimize(rgba.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(Dxt5Squish)->Arg(0)->Arg(1);

// libsquish's block decoder alone, each block into 64 bytes that are not placed in a picture:
// its best case.
void Dxt5SquishBlocks(benchmark::State& state) {
    const std::vector<BYTE> blocks = Dxt5Blocks(int(state.range(0)));
    uint8_t rgba[64];
    for (auto _ : state) {
        // Every block decodes into the same 64-byte buffer.
        for (size_t at = 0; at < blocks.size(); at += 16) {
            squish::Decompress(rgba, &blocks[at], squish::kDxt5);
            benchmark::DoNotOptimize(rgba);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 256 * 256);
}
BENCHMARK(Dxt5SquishBlocks)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
