// Helpers for the math tests: a seeded source of random values, conversions to double precision
// and an independent double-precision matrix product to compare against.
#pragma once

#include "math/d3dx_math.h"

#include <cmath>
#include <cstdint>

namespace mathtest {

// A small deterministic generator (xorshift), so failures repeat exactly.
class Random {
  public:
    explicit Random(uint32_t seed) : state_(seed ? seed : 1u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [lo, hi).
    float Uniform(float lo, float hi) {
        return lo + (hi - lo) * static_cast<float>(Next() >> 8) / 16777216.0f;
    }
    D3DXMATRIX Matrix(float range) {
        D3DXMATRIX m;
        for (int i = 0; i < 16; ++i) {
            m.m[i / 4][i % 4] = Uniform(-range, range);
        }
        return m;
    }
    // Small integers, whose sums of products every family must produce exactly.
    D3DXMATRIX IntegerMatrix() {
        D3DXMATRIX m;
        for (int i = 0; i < 16; ++i) {
            m.m[i / 4][i % 4] = static_cast<float>(static_cast<int>(Next() % 19) - 9);
        }
        return m;
    }

  private:
    uint32_t state_;
};

struct Matrix64 {
    double m[4][4];
};

inline Matrix64 ToDouble(const D3DXMATRIX& a) {
    Matrix64 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r.m[i][j] = a.m[i][j];
        }
    }
    return r;
}

inline Matrix64 Multiply(const Matrix64& a, const Matrix64& b) {
    Matrix64 r;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += a.m[i][k] * b.m[k][j];
            }
            r.m[i][j] = sum;
        }
    }
    return r;
}

// The largest difference between a float matrix and a double one.
inline double MaxDifference(const D3DXMATRIX& a, const Matrix64& b) {
    double worst = 0.0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            worst = std::fmax(worst, std::fabs(a.m[i][j] - b.m[i][j]));
        }
    }
    return worst;
}

inline D3DXMATRIX Identity() {
    return D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

} // namespace mathtest
