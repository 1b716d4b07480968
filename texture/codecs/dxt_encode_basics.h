// What every block encoder (the reference, the one-block and the lane encoders) is built from:
// the luma weights, the three-channel vector, the little-endian stores, the error diffusion
// within a block, the endpoint expansion and quantization, and premultiplied alpha. The
// functions are static so that each file keeps its own copy compiled with its own options (the
// lane files are built for wider instruction sets than the processor may have).
#pragma once

#include "texture/codecs/dxt_block.h"
#include "texture/codecs/float_rounding.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace dxt_basics {

// Luma weights relative to green, and their inverses.
inline constexpr float kWeight[3] = {0.297037f, 1.0f, 0.100783f};
inline constexpr float kUnweight[3] = {3.36659f, 1.0f, 9.92233f};
inline constexpr float kLevels[3] = {31.0f, 63.0f, 31.0f};
inline constexpr float kTwoToMinus12 = 0.000244140625f;
inline constexpr float kTwoToMinus16 = 0.0000152587890625f;

struct Vec3 {
    float v[3];
};

static inline float Dot(const Vec3& a, const Vec3& b) {
    return a.v[0] * b.v[0] + a.v[1] * b.v[1] + a.v[2] * b.v[2];
}

static inline Vec3 Sub(const Vec3& a, const Vec3& b) {
    return {{a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2]}};
}

static inline void Store16(BYTE* p, unsigned v) {
    p[0] = BYTE(v);
    p[1] = BYTE(v >> 8);
}

static inline void Store32(BYTE* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        p[i] = BYTE(v >> (8 * i));
    }
}

// Passes texel t's quantization error on to its unvisited neighbours, Floyd-Steinberg style,
// without leaving the block.
template <int C> static inline void PassError(float (*received)[C], int t, const float* error) {
    const int x = t & 3;
    const int y = t >> 2;
    for (int c = 0; c < C; ++c) {
        if (x < 3) {
            received[t + 1][c] += error[c] * 0.4375f;
        }
        if (y < 3) {
            if (x > 0) {
                received[t + 3][c] += error[c] * 0.1875f;
            }
            received[t + 4][c] += error[c] * 0.3125f;
            if (x < 3) {
                received[t + 5][c] += error[c] * 0.0625f;
            }
        }
    }
}

// The box diagonal with the largest of the four spreads (the first on ties): b's green and blue
// exchanged with a's so that a to b follows it.
static inline void TakeDiagonal(const float sums[4], Vec3& a, Vec3& b) {
    int best = 0;
    for (int i = 1; i < 4; ++i) {
        if (sums[i] > sums[best]) {
            best = i;
        }
    }
    if (best >= 2) {
        std::swap(a.v[1], b.v[1]);
    }
    if (best & 1) {
        std::swap(a.v[2], b.v[2]);
    }
}

static inline Vec3 WeightedColor(unsigned r5g6b5) {
    const FloatPixel p = ExpandR5G6B5(r5g6b5);
    return {{p.r * kWeight[0], p.g * kWeight[1], p.b * kWeight[2]}};
}

static inline unsigned QuantizeEndpoint(const Vec3& e) {
    unsigned q[3];
    for (int c = 0; c < 3; ++c) {
        const float v = std::min(1.0f, std::max(0.0f, e.v[c] * kUnweight[c]));
        q[c] = unsigned(TruncateToInteger(v * kLevels[c] + 0.5f));
    }
    return q[0] << 11 | q[1] << 5 | q[2];
}

static inline void Premultiply(const FloatPixel in[16], FloatPixel out[16]) {
    for (int t = 0; t < 16; ++t) {
        out[t] = {in[t].r * in[t].a, in[t].g * in[t].a, in[t].b * in[t].a, in[t].a};
    }
}

} // namespace dxt_basics
