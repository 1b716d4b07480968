// Float-to-integer conversions for pixel writing.
// The row writers run inside a TruncatingScope, which sets the processor's conversion mode to
// truncation once per row instead of once per conversion (x87 conversions follow the mode), and
// compute in double so that the mode's effect on the arithmetic itself stays far below a step.
// The block encoder, whose values are bounded, truncates explicitly instead.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>

class TruncatingScope {
  public:
    TruncatingScope() : saved_(std::fegetround()) { std::fesetround(FE_TOWARDZERO); }
    ~TruncatingScope() { std::fesetround(saved_); }
    TruncatingScope(const TruncatingScope&) = delete;
    TruncatingScope& operator=(const TruncatingScope&) = delete;

  private:
    int saved_;
};

// Inside a TruncatingScope: the integer part of x, toward zero, of which the low 32 bits are
// kept. Values far out of range give a defined, meaningless result.
inline int32_t ConvertInMode(double x) {
    return static_cast<int32_t>(static_cast<uint32_t>(std::lrint(x)));
}

// The integer part of x, toward zero, in any mode; x is first limited to +-2^30 (NaN to the
// lower limit) so that the conversion is always defined.
inline int32_t TruncateToInteger(float x) {
    const float limit = 1073741824.0f;
    if (!(x > -limit)) {
        x = -limit;
    }
    if (x > limit) {
        x = limit;
    }
    return static_cast<int32_t>(x);
}
