// The TRIANGLE path: each source row is read once, blended across by the column weights, and
// scattered into every destination row its tent reaches. A destination row is written out and
// its buffer put on a free list as soon as its last contributing source row has been added.
#include "texture/copy/copy_paths.h"

#include "texture/copy/resample_weights.h"
#include "texture/copy/single_precision.h"

#include <algorithm>
#include <cstdint>
#include <new>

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

    // The buffer of a row, opened and zeroed on first use; null when memory runs out.
    FloatPixel* Get(uint64_t row) {
        FloatPixel* buffer = open_[row];
        if (buffer) {
            return buffer;
        }
        buffer = freeCount_ ? free_[--freeCount_] : new (std::nothrow) FloatPixel[width_];
        if (buffer) {
            std::fill(buffer, buffer + width_, FloatPixel{0, 0, 0, 0});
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

HRESULT CopyTriangle(FormatCodec& dest, FormatCodec& source, DWORD filter, UINT* peakOpenRows) {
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
    OpenRows open;
    if (!rowCounts || !sliceCounts || !remaining || !input || !across ||
        !open.Init(rowCount, destWidth)) {
        return E_OUTOFMEMORY;
    }
    if (flat) {
        sliceCounts[0] = 1;
    }
    // Rows no source row reaches are written as 0, 0, 0, 0 at once.
    for (UINT k = 0; k < dest.Depth(); ++k) {
        for (UINT j = 0; j < destHeight; ++j) {
            remaining[uint64_t(k) * destHeight + j] = uint64_t(sliceCounts[k]) * rowCounts[j];
            if (remaining[uint64_t(k) * destHeight + j] == 0) {
                std::fill(across.get(), across.get() + destWidth, FloatPixel{0, 0, 0, 0});
                dest.WriteRow(j, k, across.get());
            }
        }
    }
    const TriangleEntry flatSlice = {0, 1.0f};
    for (UINT z = 0; z < source.Depth(); ++z) {
        const TriangleEntry* sliceBegin = flat ? &flatSlice : slices.Begin(z);
        const TriangleEntry* sliceEnd = flat ? &flatSlice + 1 : slices.End(z);
        for (UINT y = 0; y < source.Height(); ++y) {
            source.ReadRow(y, z, input.get());
            std::fill(across.get(), across.get() + destWidth, FloatPixel{0, 0, 0, 0});
            for (UINT x = 0; x < source.Width(); ++x) {
                const FloatPixel p = input[x];
                for (const TriangleEntry* c = columns.Begin(x); c != columns.End(x); ++c) {
                    FloatPixel& q = across[c->cell];
                    q.r = Single(q.r + Single(c->weight * p.r));
                    q.g = Single(q.g + Single(c->weight * p.g));
                    q.b = Single(q.b + Single(c->weight * p.b));
                    q.a = Single(q.a + Single(c->weight * p.a));
                }
            }
            for (const TriangleEntry* s = sliceBegin; s != sliceEnd; ++s) {
                for (const TriangleEntry* r = rows.Begin(y); r != rows.End(y); ++r) {
                    const uint64_t row = uint64_t(s->cell) * destHeight + r->cell;
                    FloatPixel* buffer = open.Get(row);
                    if (buffer == nullptr) {
                        return E_OUTOFMEMORY;
                    }
                    const float w = flat ? r->weight : Single(s->weight * r->weight);
                    for (UINT i = 0; i < destWidth; ++i) {
                        buffer[i].r = Single(buffer[i].r + Single(w * across[i].r));
                        buffer[i].g = Single(buffer[i].g + Single(w * across[i].g));
                        buffer[i].b = Single(buffer[i].b + Single(w * across[i].b));
                        buffer[i].a = Single(buffer[i].a + Single(w * across[i].a));
                    }
                    if (--remaining[row] == 0) {
                        dest.WriteRow(r->cell, s->cell, buffer);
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
