// The slots that the SSE2 family takes over from the SSE family unchanged.
#pragma once

#include "math/math_table.h"

namespace mathlib {

// Slots 0, 5, 8, 9, 17, 19, 20, 22 and 47 to 54.
void InstallSseSharedSlots(MathTable* table);

} // namespace mathlib
