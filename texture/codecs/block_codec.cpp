// Block surfaces through rows. Reading decodes a block row once into a band of four pixel rows
// and serves its four rows from it. Writing collects rows in a band per block row; blocks the box
// covers only partly are first decoded from the surface so that texels outside the box keep their
// values, and a band is encoded and stored when all four of its rows are present.
#include "texture/codecs/block_codec.h"

#include "texture/codecs/dxt_block.h"
#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {
// Which texel a small surface repeats along an axis: size 1 -> 0, size 2 -> 1, otherwise 3.
unsigned FillMask(UINT size) {
    return size == 1 ? 0u : (size == 2 ? 1u : 3u);
}

// The levels a pixel takes in the format: colour at R5G6B5 precision, alpha at the stored
// precision. Pixels are matched against the key on these integers: quotients such as 8 / 15
// compared as floats differ on 32-bit x86, where one side may still be an x87 extended value.
struct StoredLevels {
    int32_t r, g, b, a;
    bool operator==(const StoredLevels& o) const {
        return r == o.r && g == o.g && b == o.b && a == o.a;
    }
};

StoredLevels LevelsLikeStored(const FloatPixel& p, float alphaLevels) {
    return {TruncateToInteger(p.r * 31.0f + 0.5f), TruncateToInteger(p.g * 63.0f + 0.5f),
            TruncateToInteger(p.b * 31.0f + 0.5f), TruncateToInteger(p.a * alphaLevels + 0.5f)};
}

// Colour to R5G6B5 precision and alpha to the stored precision, as the format keeps them.
FloatPixel QuantizeLikeStored(const FloatPixel& p, float alphaLevels) {
    const StoredLevels levels = LevelsLikeStored(p, alphaLevels);
    return {float(levels.r) / 31.0f, float(levels.g) / 63.0f, float(levels.b) / 31.0f,
            float(levels.a) / alphaLevels};
}

class BlockCodec final : public FormatCodec {
  public:
    BlockCodec(const SurfaceView& view, const BlockFormat& format)
        : FormatCodec(view), format_(format), firstBlock_(view.box.left / 4),
          blockCount_((view.box.right + 3) / 4 - view.box.left / 4),
          bandWidth_(size_t(blockCount_) * 4), widthMask_(FillMask(view.extent.Width())),
          heightMask_(FillMask(view.extent.Height())),
          alphaLevels_(float((1u << format.alphaBits) - 1)), firstBlockRow_(view.box.top / 4),
          blockRows_((view.box.bottom + 3) / 4 - view.box.top / 4) {}

    ~BlockCodec() override {
        if (writeBands_) {
            for (size_t i = 0; i < size_t(blockRows_) * depth_; ++i) {
                delete[] writeBands_[i].pixels;
            }
        }
    }

    void ReadRow(UINT y, UINT z, FloatPixel* out) override {
        if (y >= height_ || z >= depth_) {
            return;
        }
        const UINT row = view_.box.top + y;
        const UINT slice = view_.box.front + z;
        if (!readBand_) {
            readBand_.reset(new (std::nothrow) FloatPixel[bandWidth_ * 4]);
            if (!readBand_) {
                return;
            }
        }
        if (!readValid_ || readBlockRow_ != row / 4 || readSlice_ != slice) {
            DecodeBand(row / 4, slice, readBand_.get());
            readValid_ = true;
            readBlockRow_ = row / 4;
            readSlice_ = slice;
        }
        const FloatPixel* source = readBand_.get() + (row & 3) * bandWidth_ + (view_.box.left & 3);
        std::copy(source, source + width_, out);
        if (HasColorKey()) {
            const StoredLevels key = LevelsLikeStored(ColorKey(), alphaLevels_);
            for (UINT x = 0; x < width_; ++x) {
                if (LevelsLikeStored(out[x], alphaLevels_) == key) {
                    out[x] = {0, 0, 0, 0};
                }
            }
        }
    }

    void WriteRow(UINT y, UINT z, const FloatPixel* in) override {
        if (y >= height_ || z >= depth_) {
            return;
        }
        const FloatPixel* pixels = ConvertFromSource(in);
        const UINT row = view_.box.top + y;
        WriteBand* band = FindWriteBand(row / 4, view_.box.front + z, z);
        if (!band) {
            return;
        }
        std::copy(pixels, pixels + width_,
                  band->pixels + (row & 3) * bandWidth_ + (view_.box.left & 3));
        band->rows |= 1u << (row & 3);
        if (band->rows == 15) {
            StoreBand(*band);
        }
    }

    void PrepareColorKey() override {
        SetColorKey(QuantizeLikeStored(UnquantizedKey(), alphaLevels_));
    }

  private:
    // Null pixels: not started, or already stored.
    struct WriteBand {
        UINT blockRow;
        UINT slice;
        // Bit r: texel row r of the band is present.
        unsigned rows;
        FloatPixel* pixels;
    };

    BYTE* BlockAt(UINT blockRow, UINT slice, UINT block) const {
        return view_.bits + size_t(blockRow) * view_.rowPitch + size_t(slice) * view_.slicePitch +
               size_t(firstBlock_ + block) * format_.blockBytes;
    }

    void DecodeBand(UINT blockRow, UINT slice, FloatPixel* band) const {
        for (UINT i = 0; i < blockCount_; ++i) {
            format_.decode(BlockAt(blockRow, slice, i), band + i * 4, bandWidth_);
        }
    }

    // The band of this block row, created (and prepared) on the first write to it. One slot per
    // block row of the box; rows normally arrive in order, so few bands are open at a time.
    WriteBand* FindWriteBand(UINT blockRow, UINT slice, UINT boxSlice) {
        if (!writeBands_) {
            writeBands_.reset(new (std::nothrow) WriteBand[size_t(blockRows_) * depth_]());
            if (!writeBands_) {
                return nullptr;
            }
        }
        WriteBand& band = writeBands_[size_t(boxSlice) * blockRows_ + (blockRow - firstBlockRow_)];
        if (band.pixels || band.rows == 15) {
            return band.pixels ? &band : nullptr;
        }
        band.pixels = new (std::nothrow) FloatPixel[bandWidth_ * 4];
        if (!band.pixels) {
            return nullptr;
        }
        band.blockRow = blockRow;
        band.slice = slice;
        band.rows = 0;
        PrepareWriteBand(band);
        return &band;
    }

    // Texels outside the box keep their stored values. Rows of the block row that lie outside
    // the box (or outside the surface) will never be written, so they count as present from the
    // start; otherwise the band would never complete and nothing would be stored.
    void PrepareWriteBand(WriteBand& band) const {
        const UINT top = band.blockRow * 4;
        const PixelBox& box = view_.box;
        const bool rowsOutside = box.top > top || box.bottom < top + 4;
        if (rowsOutside) {
            DecodeBand(band.blockRow, band.slice, band.pixels);
            for (UINT r = 0; r < 4; ++r) {
                if (top + r < box.top || top + r >= box.bottom) {
                    band.rows |= 1u << r;
                }
            }
            return;
        }
        if (box.left % 4 != 0) {
            format_.decode(BlockAt(band.blockRow, band.slice, 0), band.pixels, bandWidth_);
        }
        if (box.right % 4 != 0) {
            const UINT lastBlock = blockCount_ - 1;
            format_.decode(BlockAt(band.blockRow, band.slice, lastBlock),
                           band.pixels + lastBlock * 4, bandWidth_);
        }
    }

    void GatherBlock(const WriteBand& band, UINT i, FloatPixel texels[16]) const {
        const FloatPixel* block = band.pixels + i * 4;
        for (unsigned t = 0; t < 16; ++t) {
            texels[t] = block[((t >> 2) & heightMask_) * bandWidth_ + ((t & 3) & widthMask_)];
        }
    }

    void StoreBand(WriteBand& band) {
        // On surfaces of width or height 1 or 2 the texels beyond the surface repeat the
        // existing ones; elsewhere the masks are 3 and every texel is its own. Blocks go to the
        // encoder up to eight at a time.
        for (UINT first = 0; first < blockCount_; first += 8) {
            const UINT count = std::min<UINT>(8, blockCount_ - first);
            FloatPixel texels[8][16];
            BYTE* blocks[8];
            const FloatPixel* in[8];
            for (UINT j = 0; j < count; ++j) {
                GatherBlock(band, first + j, texels[j]);
                blocks[j] = BlockAt(band.blockRow, band.slice, first + j);
                in[j] = texels[j];
            }
            format_.encodeGroup(blocks, in, count);
        }
        delete[] band.pixels;
        band.pixels = nullptr;
    }

    const BlockFormat& format_;
    const UINT firstBlock_;
    const UINT blockCount_;
    const size_t bandWidth_;
    const unsigned widthMask_;
    const unsigned heightMask_;
    const float alphaLevels_;

    std::unique_ptr<FloatPixel[]> readBand_;
    bool readValid_ = false;
    UINT readBlockRow_ = 0;
    UINT readSlice_ = 0;

    const UINT firstBlockRow_;
    const UINT blockRows_;
    std::unique_ptr<WriteBand[]> writeBands_;
};
} // namespace

std::unique_ptr<FormatCodec> CreateBlockCodec(const SurfaceView& view) {
    const BlockFormat* format = FindBlockFormat(view.format);
    if (!format) {
        return nullptr;
    }
    return std::unique_ptr<FormatCodec>(new (std::nothrow) BlockCodec(view, *format));
}
