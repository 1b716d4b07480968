// Saturating decimal conversion for integer literals and "#line" numbers.
#include "shaderasm/decimal.h"

#include <cstdint>

namespace shaderasm {

int DecimalValue(const char* text, size_t length) {
    size_t i = 0;
    while (i < length && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only a negative number may reach 2147483648, so "-2147483648" gives the int minimum exactly
    // while "99999999999" saturates to 2147483647.
    const int64_t limit = negative ? int64_t{2147483648} : int64_t{2147483647};
    int64_t value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > limit) {
            // Clamping after every digit keeps value at most ten times the limit plus 9 before the
            // next step, well inside int64_t.
            value = limit;
        }
    }
    return static_cast<int>(negative ? -value : value);
}

int AddLines(int line, int count) {
    // Unsigned addition wraps without overflow: AddLines(2147483647, 1) gives -2147483648 through
    // the modular conversion back to int.
    return static_cast<int>(static_cast<uint32_t>(line) + static_cast<uint32_t>(count));
}

} // namespace shaderasm
