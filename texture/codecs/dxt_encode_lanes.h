// Block encoding with several blocks at once, one block per vector lane, written once for any
// lane width: dxt_encode_four.cpp instantiates it with SSE (four lanes), dxt_encode_eight.cpp
// with AVX2 (eight). This file holds the common parts; the colour half is in
// dxt_encode_color_lanes.h (its endpoint fit in dxt_encode_color_fit_lanes.h), the interpolated
// alpha in dxt_encode_alpha_lanes.h. Internal to the two encoders; everything here has internal
// linkage, so that code built for AVX2 never stands in for the SSE build of a function.
//
// The error-diffusion passes of each block are serial texel after texel, so one block leaves the
// processor waiting; blocks side by side fill that wait. Every lane performs the reference's
// operations on its own block in the reference's order; where blocks take different branches,
// each lane's result is selected by a mask, and a texel a lane skips passes on an error of zero,
// which leaves every sum as it was (no sum is -0). The endpoint fits between the passes run in
// lanes where the lane type has a per-lane table lookup (AVX2), block by block otherwise (SSE).
//
// L, the lane type, provides F (floats) and I (32-bit integers) with kLanes lanes, and the
// operations used, each the same IEEE single-precision operation in every lane.
#pragma once

#include "texture/codecs/dxt_encode_steps.h"

#if FLT_EVAL_METHOD == 0 && defined(__SSE2__)

#include <cstdint>
#include <cstring>

namespace dxt_encode_steps {
namespace {

// The blocks' pixels: lane i of pixel[t][channel] is texel t of block i.
template <class L> struct LanePixels { typename L::F pixel[16][4]; };

template <class L> typename L::F OfLanes(const float v[L::kLanes]) {
    return L::Load(v);
}

template <class L> typename L::F AllOnesWhere(const bool v[L::kLanes]) {
    float lanes[L::kLanes];
    for (int i = 0; i < L::kLanes; ++i) {
        const uint32_t bits = v[i] ? 0xFFFFFFFFu : 0;
        std::memcpy(&lanes[i], &bits, 4);
    }
    return L::Load(lanes);
}

// Passes texel t's error on to its unvisited neighbours; inlined so that each texel's targets
// are known where it is called.
template <class L, int C>
[[gnu::always_inline]] inline void PassErrorLanes(typename L::F (*received)[C], int t,
                                                  const typename L::F* error) {
    const int x = t & 3;
    const int y = t >> 2;
    for (int c = 0; c < C; ++c) {
        if (x < 3) {
            received[t + 1][c] = L::Add(received[t + 1][c], L::Mul(error[c], L::Set(0.4375f)));
        }
        if (y < 3) {
            if (x > 0) {
                received[t + 3][c] = L::Add(received[t + 3][c], L::Mul(error[c], L::Set(0.1875f)));
            }
            received[t + 4][c] = L::Add(received[t + 4][c], L::Mul(error[c], L::Set(0.3125f)));
            if (x < 3) {
                received[t + 5][c] = L::Add(received[t + 5][c], L::Mul(error[c], L::Set(0.0625f)));
            }
        }
    }
}

inline void StoreBytes(BYTE* p, uint64_t v, int count) {
    for (int i = 0; i < count; ++i) {
        p[i] = BYTE(v >> (8 * i));
    }
}

} // namespace
} // namespace dxt_encode_steps

#endif
