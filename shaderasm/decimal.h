// Decimal text to integer with the platform's atoi rules (leading blanks, an optional sign, digits
// up to the first other character), except that values beyond the 32-bit range saturate instead
// of being undefined.
#pragma once

#include <cstddef>

namespace shaderasm {

int DecimalValue(const char* text, size_t length);

// Line numbers move by wrapping 32-bit arithmetic: a "#line" near the limits must not overflow.
int AddLines(int line, int count);

} // namespace shaderasm
