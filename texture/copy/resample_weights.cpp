// Linear and triangle weights. Every step is rounded to single precision as the filters define.
#include "texture/copy/resample_weights.h"

#include "texture/copy/single_precision.h"

#include <cmath>
#include <new>

std::unique_ptr<LinearWeight[]> BuildLinearWeights(UINT destSize, UINT sourceSize, bool wrap) {
    std::unique_ptr<LinearWeight[]> weights(new (std::nothrow) LinearWeight[destSize]);
    if (!weights) {
        return weights;
    }
    // Source indices per destination index: 4 source over 2 destination gives 2, 2 over 4 gives
    // 0.5.
    const float scale = Single(float(sourceSize) / float(destSize));
    const long long last = (long long)sourceSize - 1;
    for (UINT i = 0; i < destSize; ++i) {
        // The destination index's position in source coordinates, less half an index. With scale 2
        // and i 1, x is 1.5, so k0 is 1, k1 is 2, and both weights are 0.5.
        const float x = Single(Single(float(i) * scale) - 0.5f);
        const float floor = std::floor(x);
        const float f = Single(x - floor);
        long long k0 = (long long)floor;
        long long k1 = k0 + 1;
        // A negative x near the start puts k0 below 0; wrap then takes the last index, otherwise
        // index 0.
        if (k0 < 0) {
            k0 = wrap ? last : 0;
        }
        // Past the far end without wrap, both indices can name the last one, which then takes the
        // whole weight.
        if (k1 > last) {
            k1 = wrap ? 0 : last;
        }
        weights[i] = {{UINT(k0), UINT(k1)}, {Single(1.0f - f), f}};
    }
    return weights;
}

namespace {
// A destination cell's running sum for one source index; given out only above the threshold.
constexpr float kEmissionThreshold = 0.00001f;

// Walks the tent of each source index; `emit` receives (source, cell, weight) in order.
template <typename Emit> void WalkTents(UINT sourceSize, UINT destSize, bool wrap, Emit emit) {
    const float scale = Single(float(destSize) / float(sourceSize));
    const float m = float(destSize);
    for (UINT i = 0; i < sourceSize; ++i) {
        long long pendingCell = 0;
        float pending = 0.0f;
        bool havePending = false;
        // The tent of source index i runs from i - 0.5 to i + 1.5 in source coordinates and peaks
        // at i + 0.5; h 0 walks the rising half and h 1 the falling half.
        for (int h = 0; h < 2; ++h) {
            const float g = Single(Single(float(i) + float(h)) - 0.5f);
            float lo = Single(g * scale);
            float hi = Single(lo + scale);
            if (!wrap) {
                lo = lo < 0.0f ? 0.0f : lo;
                hi = hi > m ? m : hi;
            }
            for (long long k = (long long)std::floor(lo); float(k) < hi; ++k) {
                const float a = float(k) > lo ? float(k) : lo;
                const float b = float(k + 1) < hi ? float(k + 1) : hi;
                // The overlap midpoint's place within the half, from 0 at its start to 1 at its
                // end; the contribution below is the overlap's width times this height.
                float t = Single(Single(Single(Single(a + b) * 0.5f) / scale) - g);
                if (!wrap) {
                    // Without wrap the half beyond an end keeps full height, so the edge index
                    // takes all the weight there; at the far end the flip below turns t 0 into 1.
                    if (g < 0.0f) {
                        t = 1.0f;
                    }
                    if (Single(g + 1.0f) >= float(sourceSize)) {
                        t = 0.0f;
                    }
                }
                if (h == 1) {
                    t = Single(1.0f - t);
                }
                const float contribution = Single(Single(b - a) * t);
                long long cell = k;
                if (cell < 0) {
                    cell += destSize;
                } else if (cell >= (long long)destSize) {
                    cell -= destSize;
                }
                // Consecutive pieces in the same cell, as where the two halves meet, are summed
                // into one entry.
                if (havePending && cell == pendingCell) {
                    pending = Single(pending + contribution);
                    continue;
                }
                if (havePending && pending > kEmissionThreshold) {
                    emit(i, UINT(pendingCell), pending);
                }
                pendingCell = cell;
                pending = contribution;
                havePending = true;
            }
        }
        if (havePending && pending > kEmissionThreshold) {
            emit(i, UINT(pendingCell), pending);
        }
    }
}
} // namespace

bool TriangleWeights::Build(UINT sourceSize, UINT destSize, bool wrap) {
    entries_.reset();
    starts_.reset(new (std::nothrow) UINT[size_t(sourceSize) + 1]);
    if (!starts_) {
        return false;
    }
    sourceSize_ = sourceSize;
    destSize_ = destSize;
    // First the record lengths, then the entries into one block of the total length.
    for (UINT i = 0; i <= sourceSize; ++i) {
        starts_[i] = 0;
    }
    // The first walk only counts each source index's entries, e.g. 2, 3, 2; the prefix sums then
    // give starts 0, 2, 5, 7.
    WalkTents(sourceSize, destSize, wrap, [&](UINT i, UINT, float) { ++starts_[i + 1]; });
    for (UINT i = 0; i < sourceSize; ++i) {
        starts_[i + 1] += starts_[i];
    }
    entries_.reset(new (std::nothrow) TriangleEntry[starts_[sourceSize] ? starts_[sourceSize] : 1]);
    if (!entries_) {
        starts_.reset();
        sourceSize_ = 0;
        return false;
    }
    UINT next = 0;
    // The second walk emits the same sequence, so the entries land in source order at the counted
    // offsets.
    WalkTents(sourceSize, destSize, wrap, [&](UINT, UINT cell, float weight) {
        entries_[next++] = {cell, weight};
    });
    return true;
}
