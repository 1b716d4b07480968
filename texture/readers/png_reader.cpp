// PNG through libpng: every colour type and bit depth, reported as the nearest format libpng
// can deliver (8-bit, or the private 16-bit formats), with gamma correction and transparency.
// Errors come back here through a long jump; warnings are dropped.
#include "texture/readers/image_readers.h"

#include "texture/codecs/format_table.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace {

constexpr double kScreenGamma = 2.2;

struct MemoryInput {
    const BYTE* bytes;
    size_t size;
    size_t position;
};

void OnRead(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (count > input->size - input->position)
        png_error(png, "read error");
    std::memcpy(out, input->bytes + input->position, count);
    input->position += count;
}

void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// What the reader owns while libpng runs; released by ReadPng on every path.
struct PngState {
    png_structp png = nullptr;
    png_infop info = nullptr;
    png_bytepp rows = nullptr;
};

// The palette with alpha from tRNS, its colours corrected through `table`. It is taken from
// the chunks as stored, before libpng's own transforms touch them, so it is corrected once.
// A tRNS longer than the palette gives alpha only to entries that exist.
void BuildPalette(BYTE* out, png_structp png, png_infop info, const BYTE table[256]) {
    std::memset(out, 255, 256 * 4);
    png_colorp entries = nullptr;
    int entryCount = 0;
    if (png_get_valid(png, info, PNG_INFO_PLTE))
        png_get_PLTE(png, info, &entries, &entryCount);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    if (entryCount > 256)
        entryCount = 256;
    if (alpha == nullptr || alphaCount < 0)
        alphaCount = 0;
    for (int i = 0; i < entryCount; ++i) {
        out[4 * i + 0] = table[entries[i].red];
        out[4 * i + 1] = table[entries[i].green];
        out[4 * i + 2] = table[entries[i].blue];
        out[4 * i + 3] = i < alphaCount ? alpha[i] : 255;
    }
}

UINT ChannelsOf(D3DFORMAT format) {
    switch (static_cast<DWORD>(format)) {
    case D3DFMT_P8:
    case D3DFMT_L8:
    case FMT_L16:
        return 1;
    case D3DFMT_A8L8:
    case FMT_A16L16:
        return 2;
    case FMT_R16G16B16:
        return 3;
    default:
        return 4;
    }
}

// The reader proper, apart from anything with a destructor, since a long jump may leave it.
HRESULT Decode(PngState* state, SourceImage& image, MemoryInput* input) {
    png_structp png = state->png;
    png_infop info = state->info;
    png_set_read_fn(png, input, OnRead);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colourType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    D3DFORMAT format = D3DFMT_UNKNOWN;
    switch (colourType) {
    case PNG_COLOR_TYPE_GRAY:
        format = bitDepth == 16 ? FMT_L16 : D3DFMT_L8;
        break;
    case PNG_COLOR_TYPE_RGB:
        format = bitDepth == 16 ? FMT_R16G16B16 : D3DFMT_R8G8B8;
        break;
    case PNG_COLOR_TYPE_PALETTE:
        format = D3DFMT_P8;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        format = bitDepth == 16 ? FMT_A16L16 : D3DFMT_A8L8;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        format = bitDepth == 16 ? FMT_A16R16G16B16 : D3DFMT_A8R8G8B8;
        break;
    default:
        return E_FAIL;
    }
    if (bitDepth == 16) {
        if (format == D3DFMT_P8)
            return E_FAIL;
        png_set_swap(png);
    } else if (bitDepth < 8) {
        png_set_packing(png);
        if (colourType == PNG_COLOR_TYPE_GRAY)
            png_set_expand(png);
    }
    if (!ImageSizeAllowed(width, height, 1, bitDepth == 16 ? 8 : 4))
        return E_FAIL;

    BYTE table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<BYTE>(i);
    int intent = 0;
    double fileGamma = 0.0;
    if (png_get_sRGB(png, info, &intent)) {
        png_set_sRGB(png, info, intent);
    } else if (png_get_gAMA(png, info, &fileGamma)) {
        png_set_gamma(png, kScreenGamma, fileGamma);
        if (fileGamma > 0.000001) {
            const double exponent = 1.0 / (fileGamma * kScreenGamma);
            for (int i = 0; i < 256; ++i)
                table[i] = static_cast<BYTE>(
                    static_cast<int>(std::pow(i / 255.0, exponent) * 255.0 + 0.5));
        }
    }
    if (format == D3DFMT_P8 && image.wantPixels) {
        BYTE* palette = image.AllocatePalette();
        if (palette == nullptr)
            return E_OUTOFMEMORY;
        BuildPalette(palette, png, info, table);
    }

    if (format != D3DFMT_P8 && png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_expand(png);
        if (format == D3DFMT_R8G8B8)
            format = D3DFMT_A8R8G8B8;
        else if (format == D3DFMT_L8)
            format = D3DFMT_A8L8;
        else if (format == FMT_L16)
            format = FMT_A16L16;
        else if (format == FMT_R16G16B16)
            format = FMT_A16R16G16B16;
    }
    if (format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == FMT_R16G16B16 ||
        format == FMT_A16R16G16B16)
        png_set_bgr(png);
    if (format == D3DFMT_R8G8B8) {
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        format = D3DFMT_X8R8G8B8;
    }

    png_read_update_info(png, info);
    if (png_get_channels(png, info) != ChannelsOf(format))
        return E_FAIL;
    const png_size_t rowBytes = png_get_rowbytes(png, info);
    image.format = format;
    image.width = width;
    image.height = height;
    image.depth = 1;
    image.rowPitch = static_cast<UINT>(rowBytes);
    image.slicePitch = 0;
    if (!image.wantPixels)
        return S_OK;

    BYTE* out = image.AllocateBits(uint64_t{rowBytes} * height);
    if (out == nullptr)
        return E_OUTOFMEMORY;
    state->rows = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
    if (state->rows == nullptr)
        return E_OUTOFMEMORY;
    for (png_uint_32 y = 0; y < height; ++y)
        state->rows[y] = out + uint64_t{rowBytes} * y;
    png_read_image(png, state->rows);
    // The last image chunk's checksum and the end chunk are only checked here: a file cut
    // after its pixels is refused like any other cut file.
    png_read_end(png, nullptr);
    return S_OK;
}

} // namespace

HRESULT ReadPng(SourceImage& image, const BYTE* bytes, size_t size) {
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0)
        return E_FAIL;
    PngState state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
    if (state.png == nullptr)
        return E_OUTOFMEMORY;
    state.info = png_create_info_struct(state.png);
    HRESULT hr = E_OUTOFMEMORY;
    if (state.info != nullptr) {
        MemoryInput input = {bytes, size, 0};
        if (setjmp(png_jmpbuf(state.png)))
            hr = E_FAIL;
        else
            hr = Decode(&state, image, &input);
    }
    std::free(state.rows);
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    return hr;
}
