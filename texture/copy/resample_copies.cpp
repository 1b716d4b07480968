// The float BOX and LINEAR paths. Rows are streamed: BOX reads the two (or four) source rows of
// each destination row; LINEAR keeps the horizontally blended source rows it may need again.
#include "texture/copy/copy_paths.h"

#include "texture/copy/resample_weights.h"
#include "texture/copy/single_precision.h"

namespace {
// These are the D3DX_FILTER_MIRROR_U, _V and _W bits. A set bit passes false to BuildLinearWeights
// for that axis.
constexpr DWORD kMirrorU = 0x10000;
constexpr DWORD kMirrorV = 0x20000;
constexpr DWORD kMirrorW = 0x40000;

// Each partial sum rounded to single precision, so that x87 builds average alike.
inline FloatPixel Sum(const FloatPixel& a, const FloatPixel& b) {
    return {Single(a.r + b.r), Single(a.g + b.g), Single(a.b + b.b), Single(a.a + b.a)};
}

// Unlike Sum, the products here are not passed through Single.
inline FloatPixel Scaled(const FloatPixel& p, float s) {
    return {p.r * s, p.g * s, p.b * s, p.a * s};
}

// x * a + y * b per channel, each product and the sum rounded to single precision.
inline float Blend1(float x, float a, float y, float b) {
    return Single(Single(a * x) + Single(b * y));
}

inline FloatPixel Blend(const FloatPixel& x, float a, const FloatPixel& y, float b) {
    return {Blend1(x.r, a, y.r, b), Blend1(x.g, a, y.g, b), Blend1(x.b, a, y.b, b),
            Blend1(x.a, a, y.a, b)};
}

// Each destination pixel (i, j) averages the 2 x 2 source block at (2i, 2j). For example, pixel
// (3, 1) reads columns 6 and 7 of rows 2 and 3.
HRESULT CopyBox2D(FormatCodec& dest, FormatCodec& source) {
    const UINT sourceWidth = source.Width();
    std::unique_ptr<FloatPixel[]> top = NewRow(sourceWidth);
    std::unique_ptr<FloatPixel[]> bottom = NewRow(sourceWidth);
    std::unique_ptr<FloatPixel[]> out = NewRow(dest.Width());
    if (!top || !bottom || !out) {
        return E_OUTOFMEMORY;
    }
    // A side of 1 repeats its only column or row.
    const UINT dx = sourceWidth > 1 ? 1 : 0;
    // With a single source row, second aliases top, so that row counts twice in the four samples.
    const bool oneRow = source.Height() == 1;
    for (UINT j = 0; j < dest.Height(); ++j) {
        source.ReadRow(2 * j, 0, top.get());
        const FloatPixel* second = top.get();
        if (!oneRow) {
            source.ReadRow(2 * j + 1, 0, bottom.get());
            second = bottom.get();
        }
        for (UINT i = 0; i < dest.Width(); ++i) {
            const UINT x = 2 * i;
            // The sum is built in a fixed order, ((t0 + t1) + b0) + b1, rounding after each
            // addition, and is then scaled by 0.25.
            out[i] = Scaled(Sum(Sum(Sum(top[x], top[x + dx]), second[x]), second[x + dx]), 0.25f);
        }
        dest.WriteRow(j, 0, out.get());
    }
    return S_OK;
}

// This is the volume form of the box filter. It averages eight samples, from columns x and x + dx
// of the four rows (2j or 2j + dy, 2k or 2k + dz).
HRESULT CopyBox3D(FormatCodec& dest, FormatCodec& source) {
    const UINT sourceWidth = source.Width();
    std::unique_ptr<FloatPixel[]> rows[4];
    for (auto& row : rows) {
        row = NewRow(sourceWidth);
        if (!row) {
            return E_OUTOFMEMORY;
        }
    }
    std::unique_ptr<FloatPixel[]> out = NewRow(dest.Width());
    if (!out) {
        return E_OUTOFMEMORY;
    }
    const UINT dx = sourceWidth > 1 ? 1 : 0;
    // A side of 1 gives an offset of 0, so the same samples are read twice and the weight stays
    // 1/8 for each.
    const UINT dy = source.Height() > 1 ? 1 : 0;
    const UINT dz = source.Depth() > 1 ? 1 : 0;
    for (UINT k = 0; k < dest.Depth(); ++k) {
        for (UINT j = 0; j < dest.Height(); ++j) {
            source.ReadRow(2 * j, 2 * k, rows[0].get());
            source.ReadRow(2 * j + dy, 2 * k, rows[1].get());
            source.ReadRow(2 * j, 2 * k + dz, rows[2].get());
            source.ReadRow(2 * j + dy, 2 * k + dz, rows[3].get());
            for (UINT i = 0; i < dest.Width(); ++i) {
                const UINT x = 2 * i;
                FloatPixel sum = rows[0][x];
                sum = Sum(sum, rows[0][x + dx]);
                // Each row adds its two samples in turn, keeping the summation order fixed so that
                // results come out alike.
                for (int r = 1; r < 4; ++r) {
                    sum = Sum(Sum(sum, rows[r][x]), rows[r][x + dx]);
                }
                out[i] = Scaled(sum, 0.125f);
            }
            dest.WriteRow(j, k, out.get());
        }
    }
    return S_OK;
}

// Source rows blended horizontally (u0 A + u1 B), kept by their row and slice so that a row
// needed again by the next destination row is not read again.
class BlendedRows {
  public:
    // Init returns false if any row fails to allocate. Slots remain invalid until Load fills them.
    bool Init(UINT sourceWidth, UINT destWidth, const LinearWeight* columns) {
        columns_ = columns;
        destWidth_ = destWidth;
        input_ = NewRow(sourceWidth);
        for (Slot& slot : slots_) {
            slot.pixels = NewRow(destWidth);
            if (!slot.pixels) {
                return false;
            }
        }
        return input_ != nullptr;
    }

    // The blended rows of the wanted (row, slice) pairs, in the order given; pairs already held
    // stay, the others are read into slots no wanted pair holds.
    void Fetch(FormatCodec& source, const UINT (*wanted)[2], int count, const FloatPixel** out) {
        // The first pass marks every slot already holding a wanted pair, so that loading in the
        // second pass never evicts a row this call returns.
        bool keep[kSlots] = {};
        for (int w = 0; w < count; ++w) {
            for (int s = 0; s < kSlots; ++s) {
                if (slots_[s].valid && slots_[s].y == wanted[w][0] && slots_[s].z == wanted[w][1]) {
                    keep[s] = true;
                }
            }
        }
        for (int w = 0; w < count; ++w) {
            int found = -1;
            for (int s = 0; s < kSlots && found < 0; ++s) {
                if (slots_[s].valid && slots_[s].y == wanted[w][0] && slots_[s].z == wanted[w][1]) {
                    found = s;
                }
            }
            // At most count slots are marked, one per distinct wanted pair, so with count <=
            // kSlots an unmarked slot is always found here.
            if (found < 0) {
                for (int s = 0; s < kSlots && found < 0; ++s) {
                    if (!keep[s]) {
                        found = s;
                    }
                }
                Load(source, wanted[w][0], wanted[w][1], slots_[found]);
                // Marking the newly filled slot stops a later wanted pair in the same call from
                // overwriting it.
                keep[found] = true;
            }
            out[w] = slots_[found].pixels.get();
        }
    }

  private:
    static constexpr int kSlots = 4;
    struct Slot {
        std::unique_ptr<FloatPixel[]> pixels;
        UINT y = 0, z = 0;
        bool valid = false;
    };

    // Load reads one whole source row and blends it down to destWidth_ columns. Each column takes
    // two source pixels with their weights from columns_.
    void Load(FormatCodec& source, UINT y, UINT z, Slot& slot) {
        source.ReadRow(y, z, input_.get());
        for (UINT i = 0; i < destWidth_; ++i) {
            const LinearWeight& u = columns_[i];
            slot.pixels[i] =
                Blend(input_[u.index[0]], u.weight[0], input_[u.index[1]], u.weight[1]);
        }
        slot.y = y;
        slot.z = z;
        slot.valid = true;
    }

    const LinearWeight* columns_ = nullptr;
    UINT destWidth_ = 0;
    std::unique_ptr<FloatPixel[]> input_;
    Slot slots_[kSlots];
};
} // namespace

// Only when both sides are flat does the copy use the 2 x 2 path; otherwise it uses the 2 x 2 x 2
// path.
HRESULT CopyBoxFloat(FormatCodec& dest, FormatCodec& source) {
    return dest.Depth() == 1 && source.Depth() == 1 ? CopyBox2D(dest, source)
                                                    : CopyBox3D(dest, source);
}

// The filter is applied separably. Columns are blended in BlendedRows, then rows are blended here,
// and for volumes slices as well, each step rounding to single precision.
HRESULT CopyLinear(FormatCodec& dest, FormatCodec& source, DWORD filter) {
    const bool flat = dest.Depth() == 1 && source.Depth() == 1;
    std::unique_ptr<LinearWeight[]> columns =
        BuildLinearWeights(dest.Width(), source.Width(), (filter & kMirrorU) == 0);
    std::unique_ptr<LinearWeight[]> rows =
        BuildLinearWeights(dest.Height(), source.Height(), (filter & kMirrorV) == 0);
    std::unique_ptr<LinearWeight[]> slices =
        BuildLinearWeights(dest.Depth(), source.Depth(), (filter & kMirrorW) == 0);
    std::unique_ptr<FloatPixel[]> out = NewRow(dest.Width());
    BlendedRows blended;
    if (!columns || !rows || !slices || !out ||
        !blended.Init(source.Width(), dest.Width(), columns.get())) {
        return E_OUTOFMEMORY;
    }
    for (UINT k = 0; k < dest.Depth(); ++k) {
        const LinearWeight& v = slices[k];
        for (UINT j = 0; j < dest.Height(); ++j) {
            const LinearWeight& w = rows[j];
            const FloatPixel* h[4];
            if (flat) {
                // Flat copies always take slice 0, and they need only the two rows that carry
                // vertical weights.
                const UINT wanted[2][2] = {{w.index[0], 0}, {w.index[1], 0}};
                blended.Fetch(source, wanted, 2, h);
                for (UINT i = 0; i < dest.Width(); ++i) {
                    out[i] = Blend(h[0][i], w.weight[0], h[1][i], w.weight[1]);
                }
            } else {
                // Entries h[0] and h[1] lie in slice v.index[0], and h[2] and h[3] in slice
                // v.index[1]. Each pair is blended vertically before the two results are blended
                // by slice weight.
                const UINT wanted[4][2] = {{w.index[0], v.index[0]},
                                           {w.index[1], v.index[0]},
                                           {w.index[0], v.index[1]},
                                           {w.index[1], v.index[1]}};
                blended.Fetch(source, wanted, 4, h);
                for (UINT i = 0; i < dest.Width(); ++i) {
                    out[i] = Blend(Blend(h[0][i], w.weight[0], h[1][i], w.weight[1]), v.weight[0],
                                   Blend(h[2][i], w.weight[0], h[3][i], w.weight[1]), v.weight[1]);
                }
            }
            dest.WriteRow(j, k, out.get());
        }
    }
    return S_OK;
}
