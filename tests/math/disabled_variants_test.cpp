// "DisablePSGP" = 1 set in the machine's Direct3D key before the first math call keeps the
// portable code with the x87 slots, on any processor. A process of its own, since the selection
// runs once per process; the value is removed again afterwards.
#include "math/math_table.h"
#include "math/math_variants.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

TEST(DisabledVariants, DisablePsgpKeepsPortableAndX87) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, &disposition),
              ERROR_SUCCESS);
    const DWORD one = 1;
    ASSERT_EQ(RegSetValueExA(key, "DisablePSGP", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                             sizeof(one)),
              ERROR_SUCCESS);

    D3DXVECTOR3 v(0.0f, 3.0f, 4.0f);
    D3DXVec3Normalize(&v, &v);
    const int state = mathlib::CurrentMathVariantState();

    RegDeleteValueA(key, "DisablePSGP");
    RegCloseKey(key);
    if (disposition == REG_CREATED_NEW_KEY) {
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D");
    }

    EXPECT_EQ(state, kMathPortable);
    mathlib::MathTable expected;
    mathlib::FillMathTable(&expected, kMathPortable);
    for (int s = 0; s < mathlib::kMathSlots; ++s) {
        EXPECT_EQ(mathlib::SlotAddress(mathlib::MathDispatchTable, s),
                  mathlib::SlotAddress(expected, s))
            << "slot " << s;
    }
    EXPECT_NEAR(v.y, 0.6f, 1e-7);
    EXPECT_NEAR(v.z, 0.8f, 1e-7);
}

} // namespace
