// The machine's Direct3D switches read from the registry (under Wine, the test prefix's own
// registry): which stored forms count, how they steer the family choice, and the MMX switch.
// Every value written here is deleted again, and the key too when the test created it.
#include "math/math_variants.h"
#include "math/processor_features.h"

#include <windows.h>

#include <cpuid.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

const char kKey[] = "Software\\Microsoft\\Direct3D";
const char* const kSwitchNames[] = {"DisablePSGP", "DisableD3DXPSGP", "DisableMMX"};

class Direct3DSwitches : public ::testing::Test {
  protected:
    void SetUp() override {
        DWORD disposition = 0;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key_, &disposition),
                  ERROR_SUCCESS);
        createdKey_ = disposition == REG_CREATED_NEW_KEY;
        ClearSwitches();
    }
    void TearDown() override {
        ClearSwitches();
        RegCloseKey(key_);
        if (createdKey_) {
            RegDeleteKeyA(HKEY_LOCAL_MACHINE, kKey);
        }
    }
    void ClearSwitches() {
        for (const char* name : kSwitchNames) {
            RegDeleteValueA(key_, name);
        }
    }
    void SetDword(const char* name, DWORD value) {
        ASSERT_EQ(RegSetValueExA(key_, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                 sizeof(value)),
                  ERROR_SUCCESS);
    }
    void SetRaw(const char* name, DWORD type, const void* data, DWORD size) {
        ASSERT_EQ(RegSetValueExA(key_, name, 0, type, static_cast<const BYTE*>(data), size),
                  ERROR_SUCCESS);
    }

    HKEY key_ = nullptr;
    bool createdKey_ = false;
};

TEST_F(Direct3DSwitches, OnlyAFourByteDwordCounts) {
    DWORD value = 0xAAAAAAAAu;
    EXPECT_FALSE(ReadDirect3DSwitch("DisablePSGP", &value)) << "missing value";
    EXPECT_EQ(value, 0xAAAAAAAAu);

    SetDword("DisablePSGP", 7);
    EXPECT_TRUE(ReadDirect3DSwitch("DisablePSGP", &value));
    EXPECT_EQ(value, 7u);

    value = 0xAAAAAAAAu;
    SetRaw("DisablePSGP", REG_SZ, "1", 2);
    EXPECT_FALSE(ReadDirect3DSwitch("DisablePSGP", &value)) << "REG_SZ";
    const DWORD one = 1;
    SetRaw("DisablePSGP", REG_BINARY, &one, sizeof(one));
    EXPECT_FALSE(ReadDirect3DSwitch("DisablePSGP", &value)) << "REG_BINARY";
    const BYTE eight[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    SetRaw("DisablePSGP", REG_DWORD, eight, sizeof(eight));
    EXPECT_FALSE(ReadDirect3DSwitch("DisablePSGP", &value)) << "oversized REG_DWORD";
    EXPECT_EQ(value, 0xAAAAAAAAu);
}

bool EveryFeature(int) {
    return true;
}

struct RegistryCase {
    const char* name;
    const char* psgpSz; // stored as REG_SZ when not null
    int psgp;           // stored as REG_DWORD when not negative
    int d3dxPsgp;       // stored as REG_DWORD when not negative
    int expected;
};

TEST_F(Direct3DSwitches, SwitchesSteerTheFamilyChoice) {
    const RegistryCase cases[] = {
        {"no switch", nullptr, -1, -1, kMathSse2},
        {"DisablePSGP 1", nullptr, 1, -1, kMathPortable},
        {"DisablePSGP 1, DisableD3DXPSGP 0", nullptr, 1, 0, kMathSse2},
        {"DisablePSGP 2", nullptr, 2, -1, kMathSse2},
        {"DisableD3DXPSGP 1", nullptr, -1, 1, kMathPortable},
        {"DisablePSGP \"1\" as REG_SZ", "1", -1, -1, kMathSse2},
    };
    const mathlib::MathSelectionEnvironment machine = {ReadDirect3DSwitch, EveryFeature};
    for (const RegistryCase& c : cases) {
        ClearSwitches();
        if (c.psgpSz) {
            SetRaw("DisablePSGP", REG_SZ, c.psgpSz, DWORD(std::strlen(c.psgpSz) + 1));
        }
        if (c.psgp >= 0) {
            SetDword("DisablePSGP", DWORD(c.psgp));
        }
        if (c.d3dxPsgp >= 0) {
            SetDword("DisableD3DXPSGP", DWORD(c.d3dxPsgp));
        }
        EXPECT_EQ(mathlib::DecideMathVariantState(machine), c.expected) << c.name;
    }
}

// The processor's own feature bits, read here without the library: leaf 1 EDX and, when the
// processor has it, extended leaf 0x80000001 EDX.
struct ProcessorBits {
    bool mmx, sse, sse2, threeDNow;
};

ProcessorBits ReadProcessorBits() {
    ProcessorBits bits = {};
    unsigned a, b, c, d;
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        bits.mmx = (d >> 23) & 1;
        bits.sse = (d >> 25) & 1;
        bits.sse2 = (d >> 26) & 1;
    }
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d)) {
        bits.threeDNow = (d >> 31) & 1;
    }
    return bits;
}

// The switch is looked up on every call, and once it has turned the test off the answer stays
// off for the process; a REG_SZ switch is ignored.
TEST_F(Direct3DSwitches, DisableMmxTurnsTheMmxTestOff) {
    if (!ReadProcessorBits().mmx) {
        GTEST_SKIP() << "this processor has no MMX";
    }
    SetRaw("DisableMMX", REG_SZ, "1", 2);
    EXPECT_TRUE(HasMmx());
    SetDword("DisableMMX", 0);
    EXPECT_TRUE(HasMmx());
    SetDword("DisableMMX", 1);
    EXPECT_FALSE(HasMmx());
    ClearSwitches();
    EXPECT_FALSE(HasMmx());
}

TEST(ProcessorFeatures, SseAndSse2AreFoundWhereTheProcessorHasThem) {
    const ProcessorBits bits = ReadProcessorBits();
    if (!bits.sse || !bits.sse2) {
        GTEST_SKIP() << "this processor lacks SSE or SSE2";
    }
    EXPECT_TRUE(IsProcessorFeatureAvailable(kFeatureSse));
    EXPECT_TRUE(IsProcessorFeatureAvailable(kFeatureSse2));
}

TEST(ProcessorFeatures, ThreeDNowIsNotFoundWhereTheProcessorLacksIt) {
    if (ReadProcessorBits().threeDNow) {
        GTEST_SKIP() << "this processor has 3DNow!";
    }
    EXPECT_FALSE(IsProcessorFeatureAvailable(kFeature3DNow));
}

} // namespace
