// The TRIANGLE path: each source row is read once, blended across by the column weights
// (gathered per destination column in source order), and added into every destination row its
// tent reaches. A destination row is written out and
// its buffer put on a free list as soon as its last contributing source row has been added.
#include "texture/copy/copy_paths.h"

#include "texture/copy/argb_rows.h"
#include "texture/copy/resample_weights.h"
#include "texture/copy/single_precision.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <new>

#if defined(__SSE2__) && FLT_EVAL_METHOD == 0
#include <xmmintrin.h>
#endif

namespace {
constexpr DWORD kMirrorU = 0x10000;
constexpr DWORD kMirrorV = 0x20000;
constexpr DWORD kMirrorW = 0x40000;

template <typename T> std::unique_ptr<T[]> NewArray(uint64_t count) {
    if (count == 0 || count > SIZE_MAX / sizeof(T)) {
        return nullptr;
    }
    return std::unique_ptr<T[]>(new (std::nothrow) T[size_t(count)]());
}

// How many entries of the weight list reach each destination index.
std::unique_ptr<UINT[]> CountContributions(const TriangleWeights& weights) {
    std::unique_ptr<UINT[]> counts = NewArray<UINT>(weights.DestSize());
    if (counts) {
        for (UINT s = 0; s < weights.SourceSize(); ++s) {
            for (const TriangleEntry* e = weights.Begin(s); e != weights.End(s); ++e) {
                ++counts[e->cell];
            }
        }
    }
    return counts;
}

// w * p per channel, rounded to single precision: a sum's first term (0 + w * p is w * p).
// q + w * p per channel, the product and the sum each rounded to single precision. Where float
// arithmetic is SSE's, four channels in one step (the same roundings, no fused steps).
#if defined(__SSE2__) && FLT_EVAL_METHOD == 0
inline void StoreProduct(FloatPixel* out, __m128 w, const FloatPixel& p) {
    _mm_storeu_ps(&out->r, _mm_mul_ps(w, _mm_loadu_ps(&p.r)));
}

inline void StoreAddProduct(FloatPixel* out, const FloatPixel& q, __m128 w, const FloatPixel& p) {
    _mm_storeu_ps(&out->r, _mm_add_ps(_mm_loadu_ps(&q.r), _mm_mul_ps(w, _mm_loadu_ps(&p.r))));
}

inline __m128 Weight(float w) {
    return _mm_set1_ps(w);
}
#else
inline void StoreProduct(FloatPixel* out, float w, const FloatPixel& p) {
    *out = {Single(w * p.r), Single(w * p.g), Single(w * p.b), Single(w * p.a)};
}

inline void StoreAddProduct(FloatPixel* out, const FloatPixel& q, float w, const FloatPixel& p) {
    *out = {Single(q.r + Single(w * p.r)), Single(q.g + Single(w * p.g)),
            Single(q.b + Single(w * p.b)), Single(q.a + Single(w * p.a))};
}

inline float Weight(float w) {
    return w;
}
#endif

// The column weights turned round: for each destination column, the source columns that reach
// it with their weights, in the order of the source columns (the order the sums are taken in).
class ColumnGather {
  public:
    bool Init(const TriangleWeights& columns) {
        const UINT cells = columns.DestSize();
        starts_ = NewArray<UINT>(uint64_t(cells) + 1);
        entries_ = NewArray<TriangleEntry>(columns.TotalEntries() ? columns.TotalEntries() : 1);
        if (!starts_ || !entries_) {
            return false;
        }
        for (UINT s = 0; s < columns.SourceSize(); ++s) {
            for (const TriangleEntry* e = columns.Begin(s); e != columns.End(s); ++e) {
                ++starts_[e->cell + 1];
            }
        }
        for (UINT i = 0; i < cells; ++i) {
            starts_[i + 1] += starts_[i];
        }
        std::unique_ptr<UINT[]> next = NewArray<UINT>(cells);
        if (!next) {
            return false;
        }
        std::copy(starts_.get(), starts_.get() + cells, next.get());
        for (UINT s = 0; s < columns.SourceSize(); ++s) {
            for (const TriangleEntry* e = columns.Begin(s); e != columns.End(s); ++e) {
                entries_[next[e->cell]++] = {s, e->weight};
            }
        }
        cells_ = cells;
        return true;
    }

    // One source row blended across into the destination's columns.
    void Blend(const FloatPixel* input, FloatPixel* across) const {
        for (UINT i = 0; i < cells_; ++i) {
            const TriangleEntry* e = entries_.get() + starts_[i];
            const TriangleEntry* end = entries_.get() + starts_[i + 1];
            if (e == end) {
                across[i] = {0, 0, 0, 0};
                continue;
            }
            StoreProduct(&across[i], Weight(e->weight), input[e->cell]);
            for (++e; e != end; ++e) {
                StoreAddProduct(&across[i], across[i], Weight(e->weight), input[e->cell]);
            }
        }
    }

  private:
    // Here `cell` names the source column.
    std::unique_ptr<TriangleEntry[]> entries_;
    std::unique_ptr<UINT[]> starts_;
    UINT cells_ = 0;
};

// Destination row buffers: open while receiving, then back on the free list.
class OpenRows {
  public:
    bool Init(uint64_t rowCount, UINT width) {
        width_ = width;
        open_ = NewArray<FloatPixel*>(rowCount);
        free_ = NewArray<FloatPixel*>(rowCount);
        count_ = rowCount;
        return open_ && free_;
    }

    ~OpenRows() {
        if (open_) {
            for (uint64_t i = 0; i < count_; ++i) {
                delete[] open_[i];
            }
        }
        if (free_) {
            for (uint64_t i = 0; i < freeCount_; ++i) {
                delete[] free_[i];
            }
        }
    }

    // The buffer of a row, opened on first use (`*fresh` then true: its contents are left
    // over); null when memory runs out.
    FloatPixel* Get(uint64_t row, bool* fresh) {
        FloatPixel* buffer = open_[row];
        *fresh = buffer == nullptr;
        if (buffer) {
            return buffer;
        }
        buffer = freeCount_ ? free_[--freeCount_] : new (std::nothrow) FloatPixel[width_];
        if (buffer) {
            open_[row] = buffer;
            peak_ = std::max(peak_, ++openCount_);
        }
        return buffer;
    }

    void Release(uint64_t row) {
        free_[freeCount_++] = open_[row];
        open_[row] = nullptr;
        --openCount_;
    }

    UINT Peak() const { return peak_; }

  private:
    UINT width_ = 0;
    uint64_t count_ = 0;
    std::unique_ptr<FloatPixel*[]> open_;
    std::unique_ptr<FloatPixel*[]> free_;
    uint64_t freeCount_ = 0;
    UINT openCount_ = 0;
    UINT peak_ = 0;
};
} // namespace

HRESULT CopyTriangle(FormatCodec& dest, FormatCodec& source, DWORD filter, UINT* peakOpenRows,
                     const StoredViews* views) {
    const UINT destWidth = dest.Width();
    const UINT destHeight = dest.Height();
    const bool flat = dest.Depth() == 1 && source.Depth() == 1;
    TriangleWeights columns, rows, slices;
    if (!columns.Build(source.Width(), destWidth, (filter & kMirrorU) == 0) ||
        !rows.Build(source.Height(), destHeight, (filter & kMirrorV) == 0) ||
        (!flat && !slices.Build(source.Depth(), dest.Depth(), (filter & kMirrorW) == 0))) {
        return E_OUTOFMEMORY;
    }
    const uint64_t rowCount = uint64_t(dest.Depth()) * destHeight;
    std::unique_ptr<UINT[]> rowCounts = CountContributions(rows);
    std::unique_ptr<UINT[]> sliceCounts = flat ? NewArray<UINT>(1) : CountContributions(slices);
    std::unique_ptr<uint64_t[]> remaining = NewArray<uint64_t>(rowCount);
    std::unique_ptr<FloatPixel[]> input = NewRow(source.Width());
    std::unique_ptr<FloatPixel[]> across = NewRow(destWidth);
    ColumnGather gather;
    OpenRows open;
    if (!rowCounts || !sliceCounts || !remaining || !input || !across || !gather.Init(columns) ||
        !open.Init(rowCount, destWidth)) {
        return E_OUTOFMEMORY;
    }
    // Rows of the 8-bit ARGB formats straight from and to their bytes where that gives the
    // codecs' values: sums of non-negative terms from an unsigned source.
    const bool storedReads = views && ArgbRowsReadable(views->source);
    const bool storedWrites = views && ArgbRowsWritable(views->dest) &&
                              source.Kind() == NumericKind::Unsigned &&
                              dest.Kind() == NumericKind::Unsigned;
    auto write = [&](UINT y, UINT z, const FloatPixel* row) {
        if (storedWrites) {
            WriteArgbRow(views->dest, y, z, row);
        } else {
            dest.WriteRow(y, z, row);
        }
    };
    if (flat) {
        sliceCounts[0] = 1;
    }
    // Rows no source row reaches are written as 0, 0, 0, 0 at once.
    for (UINT k = 0; k < dest.Depth(); ++k) {
        for (UINT j = 0; j < destHeight; ++j) {
            remaining[uint64_t(k) * destHeight + j] = uint64_t(sliceCounts[k]) * rowCounts[j];
            if (remaining[uint64_t(k) * destHeight + j] == 0) {
                std::fill(across.get(), across.get() + destWidth, FloatPixel{0, 0, 0, 0});
                write(j, k, across.get());
            }
        }
    }
    const TriangleEntry flatSlice = {0, 1.0f};
    for (UINT z = 0; z < source.Depth(); ++z) {
        const TriangleEntry* sliceBegin = flat ? &flatSlice : slices.Begin(z);
        const TriangleEntry* sliceEnd = flat ? &flatSlice + 1 : slices.End(z);
        for (UINT y = 0; y < source.Height(); ++y) {
            if (storedReads) {
                ReadArgbRow(views->source, y, z, input.get());
            } else {
                source.ReadRow(y, z, input.get());
            }
            gather.Blend(input.get(), across.get());
            for (const TriangleEntry* s = sliceBegin; s != sliceEnd; ++s) {
                for (const TriangleEntry* r = rows.Begin(y); r != rows.End(y); ++r) {
                    const uint64_t row = uint64_t(s->cell) * destHeight + r->cell;
                    bool fresh = false;
                    FloatPixel* buffer = open.Get(row, &fresh);
                    if (buffer == nullptr) {
                        return E_OUTOFMEMORY;
                    }
                    const auto w = Weight(flat ? r->weight : Single(s->weight * r->weight));
                    if (fresh) {
                        for (UINT i = 0; i < destWidth; ++i) {
                            StoreProduct(&buffer[i], w, across[i]);
                        }
                    } else {
                        for (UINT i = 0; i < destWidth; ++i) {
                            StoreAddProduct(&buffer[i], buffer[i], w, across[i]);
                        }
                    }
                    if (--remaining[row] == 0) {
                        write(r->cell, s->cell, buffer);
                        open.Release(row);
                    }
                }
            }
        }
    }
    if (peakOpenRows) {
        *peakOpenRows = open.Peak();
    }
    return S_OK;
}
