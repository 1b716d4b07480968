// PNG rows through libpng: every colour type and bit depth, reported as the nearest format
// libpng can deliver (8-bit, or the private 16-bit formats), with gamma correction and
// transparency. Errors come back here through a long jump; warnings are dropped.
#include "texture/readers/picture_rows.h"

#include "texture/readers/image_readers.h"

#include "texture/codecs/format_table.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include <png.h>

namespace {

// The display gamma passed to png_set_gamma and used for the palette table, so rows and palette
// entries are corrected toward the same screen.
constexpr double kScreenGamma = 2.2;

struct MemoryInput {
    const BYTE* bytes;
    size_t size;
    size_t position;
};

void OnRead(png_structp png, png_bytep out, png_size_t count) {
    auto* input = static_cast<MemoryInput*>(png_get_io_ptr(png));
    // Compared against what is left rather than position + count, so a huge count cannot wrap;
    // png_error leaves through OnError and never returns here.
    if (count > input->size - input->position)
        png_error(png, "read error");
    std::memcpy(out, input->bytes + input->position, count);
    input->position += count;
}

// Jumps to the setjmp set in Open or ReadRows, which then returns E_FAIL; the message is dropped.
void OnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// The palette with alpha from tRNS, its colours corrected through `table`. It is taken from
// the chunks as stored, before libpng's own transforms touch them, so it is corrected once.
// A tRNS longer than the palette gives alpha only to entries that exist.
void BuildPalette(BYTE* out, png_structp png, png_infop info, const BYTE table[256]) {
    // Entries past the PLTE keep 255 in every byte, so they are opaque white.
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
        // A tRNS of 3 entries on a 16-entry palette makes entries 3 to 15 opaque.
        out[4 * i + 3] = i < alphaCount ? alpha[i] : 255;
    }
}

// The channel count libpng must report after its transforms for each format ReadHeader can choose;
// the default of 4 covers A8R8G8B8, X8R8G8B8 with its filler byte, and FMT_A16R16G16B16.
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

class PngRows : public PictureRows {
  public:
    PngRows() { fileFormat = D3DXIFF_PNG; }
    ~PngRows() override {
        std::free(rowPointers_);
        png_destroy_read_struct(&png_, &info_, nullptr);
    }
    PngRows(const PngRows&) = delete;
    PngRows& operator=(const PngRows&) = delete;

    // A libpng error while the header is read jumps back to the setjmp below and gives E_FAIL; on
    // any failure opened_ stays false and the destructor frees whatever was created.
    HRESULT Open(const BYTE* bytes, size_t size) {
        input_ = {bytes, size, 0};
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
        if (png_ == nullptr)
            return E_OUTOFMEMORY;
        info_ = png_create_info_struct(png_);
        if (info_ == nullptr)
            return E_OUTOFMEMORY;
        if (setjmp(png_jmpbuf(png_)))
            return E_FAIL;
        return ReadHeader();
    }

    bool Writes(D3DFORMAT rowFormat) const override { return rowFormat == format; }

    // libpng reads each row's data as the row is asked for.
    HRESULT Start() override { return opened_ ? S_OK : E_FAIL; }

    // opened_ is cleared first, so a second call fails; an interlaced file needs a table of row
    // pointers into dest because png_read_image revisits every row on each pass.
    HRESULT ReadRows(BYTE* dest, size_t pitch, D3DFORMAT rowFormat, RowFinish finish) override {
        if (!opened_ || rowFormat != format)
            return E_FAIL;
        opened_ = false;
        if (png_get_interlace_type(png_, info_) != PNG_INTERLACE_NONE) {
            rowPointers_ = static_cast<png_bytepp>(std::malloc(sizeof(png_bytep) * height));
            if (rowPointers_ == nullptr)
                return E_OUTOFMEMORY;
            for (png_uint_32 y = 0; y < height; ++y)
                rowPointers_[y] = dest + pitch * y;
        }
        // The jump buffer set in Open belongs to a frame that has returned, so it is set again
        // before decoding.
        if (setjmp(png_jmpbuf(png_)))
            return E_FAIL;
        DecodeRows(dest, pitch, finish);
        return S_OK;
    }

  private:
    // The steps apart from anything with a destructor, since a long jump may leave them.
    HRESULT ReadHeader() {
        png_structp png = png_;
        png_infop info = info_;
        png_set_read_fn(png, &input_, OnRead);
        // Reads every chunk before the image data through OnRead; a broken or cut header jumps
        // back to Open.
        png_read_info(png, info);
        png_uint_32 pngWidth = 0, pngHeight = 0;
        int bitDepth = 0, colourType = 0;
        png_get_IHDR(png, info, &pngWidth, &pngHeight, &bitDepth, &colourType, nullptr, nullptr,
                     nullptr);

        D3DFORMAT found = D3DFMT_UNKNOWN;
        switch (colourType) {
        case PNG_COLOR_TYPE_GRAY:
            // Grey below 8 bits becomes L8 because the packing and expansion below deliver 8-bit
            // samples.
            found = bitDepth == 16 ? FMT_L16 : D3DFMT_L8;
            break;
        case PNG_COLOR_TYPE_RGB:
            found = bitDepth == 16 ? FMT_R16G16B16 : D3DFMT_R8G8B8;
            break;
        case PNG_COLOR_TYPE_PALETTE:
            found = D3DFMT_P8;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            found = bitDepth == 16 ? FMT_A16L16 : D3DFMT_A8L8;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            found = bitDepth == 16 ? FMT_A16R16G16B16 : D3DFMT_A8R8G8B8;
            break;
        default:
            return E_FAIL;
        }
        if (bitDepth == 16) {
            if (found == D3DFMT_P8)
                return E_FAIL;
            // PNG stores 16-bit samples high byte first; swapping gives the little-endian words of
            // the private formats.
            png_set_swap(png);
        } else if (bitDepth < 8) {
            // One sample per byte; for grey, expansion also scales to the full range, so a 1-bit
            // sample of 1 becomes 255, while palette indices keep their values.
            png_set_packing(png);
            if (colourType == PNG_COLOR_TYPE_GRAY)
                png_set_expand(png);
        }
        // 8 and 4 bytes are the widest formats each depth can become; 8192 by 8192 at 4 bytes is
        // exactly 2^28 and passes.
        if (!ImageSizeAllowed(pngWidth, pngHeight, 1, bitDepth == 16 ? 8 : 4))
            return E_FAIL;

        // The table changes only palette entries, since libpng corrects the rows itself; it stays
        // the identity without gAMA, or when an sRGB chunk takes precedence.
        BYTE table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = static_cast<BYTE>(i);
        int intent = 0;
        double fileGamma = 0.0;
        if (png_get_sRGB(png, info, &intent)) {
            png_set_sRGB(png, info, intent);
        } else if (png_get_gAMA(png, info, &fileGamma)) {
            png_set_gamma(png, kScreenGamma, fileGamma);
            // With a file gamma of 1.0 the exponent is 1/2.2, so entry 128 becomes 186; a file
            // gamma of 1/2.2 leaves the table near the identity. The guard keeps the exponent
            // finite.
            if (fileGamma > 0.000001) {
                const double exponent = 1.0 / (fileGamma * kScreenGamma);
                for (int i = 0; i < 256; ++i)
                    table[i] = static_cast<BYTE>(
                        static_cast<int>(std::pow(i / 255.0, exponent) * 255.0 + 0.5));
            }
        }
        if (found == D3DFMT_P8) {
            BuildPalette(paletteEntries_, png, info, table);
            palette = paletteEntries_;
        }

        // A colour key in tRNS becomes a full alpha channel, so 8-bit RGB with tRNS is read as
        // A8R8G8B8 and grey as A8L8.
        if (found != D3DFMT_P8 && png_get_valid(png, info, PNG_INFO_tRNS)) {
            png_set_expand(png);
            if (found == D3DFMT_R8G8B8)
                found = D3DFMT_A8R8G8B8;
            else if (found == D3DFMT_L8)
                found = D3DFMT_A8L8;
            else if (found == FMT_L16)
                found = FMT_A16L16;
            else if (found == FMT_R16G16B16)
                found = FMT_A16R16G16B16;
        }
        if (found == D3DFMT_R8G8B8 || found == D3DFMT_A8R8G8B8 || found == FMT_R16G16B16 ||
            found == FMT_A16R16G16B16)
            png_set_bgr(png);
        if (found == D3DFMT_R8G8B8) {
            // Three bytes become blue, green, red, 0xFF, which is X8R8G8B8.
            png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
            found = D3DFMT_X8R8G8B8;
        }

        // Applies the transforms to info, so the channel count and row bytes below describe the
        // rows as delivered; a count that disagrees with the chosen format refuses the file.
        png_read_update_info(png, info);
        if (png_get_channels(png, info) != ChannelsOf(found))
            return E_FAIL;
        format = found;
        width = pngWidth;
        height = pngHeight;
        // For example, 400 bytes for a 100-pixel RGB row after its filler.
        rowBytes = static_cast<UINT>(png_get_rowbytes(png, info));
        // Set only here, so Start and ReadRows refuse an object whose header failed.
        opened_ = true;
        return S_OK;
    }

    void DecodeRows(BYTE* dest, size_t pitch, RowFinish finish) {
        if (rowPointers_ != nullptr) {
            // Each pass of an interlaced file adds pixels to rows the earlier passes began.
            png_read_image(png_, rowPointers_);
            if (finish != nullptr) {
                // finish runs only after the last pass, once every row is complete.
                for (png_uint_32 y = 0; y < height; ++y)
                    finish(rowPointers_[y], rowPointers_[y], width);
            }
        } else {
            for (png_uint_32 y = 0; y < height; ++y) {
                BYTE* row = dest + pitch * y;
                png_read_row(png_, row, nullptr);
                if (finish != nullptr)
                    finish(row, row, width);
            }
        }
        // The last image chunk's checksum and the end chunk are only checked here: a file cut
        // after its pixels is refused like any other cut file.
        png_read_end(png_, nullptr);
    }

    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    png_bytepp rowPointers_ = nullptr;
    MemoryInput input_ = {};
    BYTE paletteEntries_[256 * 4] = {};
    bool opened_ = false;
};

} // namespace

HRESULT OpenPngRows(const BYTE* bytes, size_t size, std::unique_ptr<PictureRows>* rows) {
    // The 8-byte signature is checked before any libpng setup, and size < 8 keeps that check
    // within the data, so other formats fail early.
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) {
        return E_FAIL;
    }
    return OpenRowsOf<PngRows>(bytes, size, rows);
}
