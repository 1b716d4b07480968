// The portable implementations in slot order: the table every selection starts from.
#include "math/math_table.h"

namespace mathlib {

const MathTable PortableMathTable = {
#define QUENBREL_PORTABLE_SLOT(slot, name, ret, params, args) portable::name,
    QUENBREL_MATH_OPERATIONS(QUENBREL_PORTABLE_SLOT)
#undef QUENBREL_PORTABLE_SLOT
};

} // namespace mathlib
