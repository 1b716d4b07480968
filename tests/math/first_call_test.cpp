// The dispatch table before and after the first call of a tabled operation, in a process of its
// own so that nothing has called the library yet.
#include "math/math_table.h"
#include "math/math_variants.h"
#include "math/processor_features.h"

#include "tests/math/math_test_support.h"

#include <gtest/gtest.h>

namespace {

using mathlib::MathDispatchTable;
using mathlib::MathTable;
using mathlib::SlotAddress;

TEST(FirstCall, SelectsOnceAndLeavesTheChosenFamilyInEverySlot) {
    ASSERT_EQ(mathlib::CurrentMathVariantState(), kMathUnselected);
    // Until then no slot holds an implementation of any family.
    MathTable families[4];
    for (int state : {kMathPortable, kMathSse2, kMathSse}) {
        mathlib::FillMathTable(&families[state], state);
    }
    for (int s = 0; s < mathlib::kMathSlots; ++s) {
        for (int state : {kMathPortable, kMathSse2, kMathSse}) {
            EXPECT_NE(SlotAddress(MathDispatchTable, s), SlotAddress(families[state], s))
                << "slot " << s;
        }
    }

    // The first call, through the product's entry point, gives the right answer.
    const D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 4, 5, 1);
    const D3DXMATRIX identity = mathtest::Identity();
    D3DXMATRIX product;
    EXPECT_EQ(D3DXMatrixMultiply(&product, &a, &identity), &product);
    EXPECT_EQ(product, a);

    const int state = mathlib::CurrentMathVariantState();
    ASSERT_NE(state, kMathUnselected);
    EXPECT_EQ(SelectMathVariants(), state);
    const mathlib::MathSelectionEnvironment machine = {ReadDirect3DSwitch,
                                                       IsProcessorFeatureAvailable};
    EXPECT_EQ(state, mathlib::DecideMathVariantState(machine));
    for (int s = 0; s < mathlib::kMathSlots; ++s) {
        EXPECT_EQ(SlotAddress(MathDispatchTable, s), SlotAddress(families[state], s))
            << "slot " << s;
    }
}

} // namespace
