// Rounding of intermediate results to single precision where the resampling arithmetic is
// defined in it. x87 code keeps more bits in registers; storing through a volatile float drops
// them, so that the 32-bit build gives the same weights as every other.
#pragma once

#include <cfloat>

inline float Single(float x) {
#if FLT_EVAL_METHOD != 0
    volatile float stored = x;
    return stored;
#else
    return x;
#endif
}
