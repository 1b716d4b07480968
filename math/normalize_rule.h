// The one normalisation rule that every family follows: a squared length within 2^-23 of 1 is
// taken as already unit (the input is copied), one not above the smallest normal float gives the
// zero vector, anything else is scaled by 1 / sqrt(squared length).
#pragma once

namespace mathlib {

constexpr float kUnitLengthTolerance = 1.1920929e-7f; // 2^-23
constexpr float kSmallestNormal = 1.1754944e-38f;

enum class NormalizeCase { Copy, Zero, Scale };

inline NormalizeCase ClassifySquaredLength(float squaredLength) {
    float distance = squaredLength - 1.0f;
    if (distance <= kUnitLengthTolerance && distance >= -kUnitLengthTolerance) {
        return NormalizeCase::Copy;
    }
    if (!(squaredLength > kSmallestNormal)) {
        return NormalizeCase::Zero;
    }
    return NormalizeCase::Scale;
}

} // namespace mathlib
