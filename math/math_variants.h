// Selection of the processor family that fills the math dispatch table, once, on the first call
// of any tabled operation.
#pragma once

#include "gfx/platform_types.h"
#include "math/math_table.h"

// MathVariantState values. 1 stands for the 3DNow! family, which this library does not carry, so
// it is never the state.
constexpr int kMathUnselected = 0xFFFF;
constexpr int kMathPortable = 0; // portable code with the x87 slots
constexpr int kMathSse2 = 2;
constexpr int kMathSse = 3;

// Runs the selection once and fills mathlib::MathDispatchTable; returns the state.
int SelectMathVariants();

namespace mathlib {

// What the selection asks about the machine; production passes the registry switch reader and
// the processor feature test, tests pass their own.
struct MathSelectionEnvironment {
    bool (*readSwitch)(const char* name, DWORD* value);
    bool (*featureAvailable)(int feature);
};

// The state the switches and the processor call for (kMathPortable, kMathSse2 or kMathSse).
int DecideMathVariantState(const MathSelectionEnvironment& environment);

// The portable table, the x87 slots over it, then the family that state names.
void FillMathTable(MathTable* table, int state);

// The current MathVariantState.
int CurrentMathVariantState();

} // namespace mathlib
