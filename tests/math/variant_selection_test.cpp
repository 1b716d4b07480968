// The rules that choose the math family: the registry switches, the order of the families, and
// the system and processor rules of IsProcessorFeatureAvailable, each on described machines.
#include "math/math_variants.h"
#include "math/processor_features.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

// CPUID leaf 1 EDX bits for MMX (23), SSE (25) and SSE2 (26); the test machines put these in
// leaf1Edx.
constexpr DWORD kMmx = 1u << 23, kSse = 1u << 25, kSse2 = 1u << 26;
// Bit 31 of EDX from extended leaf 0x80000001, which the described machines carry in
// extendedLeaf1Edx.
constexpr DWORD k3DNow = 1u << 31;

// The machine a selection case runs on: its REG_DWORD switches and processor features.
std::map<std::string, DWORD> g_switches;
// Feature ids that ScriptedFeature reports as present; each selection case replaces the whole set
// before its call.
std::set<int> g_features;

// Acts as a registry read: an absent name returns false and leaves *value untouched, so the
// selector sees "no switch" rather than a zero.
bool ScriptedSwitch(const char* name, DWORD* value) {
    auto it = g_switches.find(name);
    if (it == g_switches.end()) {
        return false;
    }
    *value = it->second;
    return true;
}

// Present only if the current case listed the id, so any id a case leaves out reads as
// unsupported.
bool ScriptedFeature(int feature) {
    return g_features.count(feature) != 0;
}

// One scripted machine: its switch values, its feature ids and the family expected; the name is
// streamed into failure messages.
struct SelectionCase {
    const char* name;
    std::map<std::string, DWORD> switches;
    std::set<int> features;
    int expected;
};

// Without switches the best family the features allow wins; DisableD3DXPSGP, when present,
// overrides DisablePSGP either way; only the value 1 disables, so 2 and 0xFFFFFFFF keep SSE2;
// 3DNow! never picks a family of its own.
TEST(DecideMathVariantState, SwitchesAndFamilyOrder) {
    // Every feature present, so only the switches decide the family in the cases that use it.
    const std::set<int> all = {kFeatureSse, kFeature3DNow, kFeatureSse2};
    const SelectionCase cases[] = {
        {"no switch, SSE2 processor", {}, all, kMathSse2},
        {"DisablePSGP 1 alone", {{"DisablePSGP", 1}}, all, kMathPortable},
        {"DisableD3DXPSGP 1 alone", {{"DisableD3DXPSGP", 1}}, all, kMathPortable},
        {"DisableD3DXPSGP 0 wins over DisablePSGP 1",
         {{"DisablePSGP", 1}, {"DisableD3DXPSGP", 0}},
         all,
         kMathSse2},
        {"DisableD3DXPSGP 1 wins over DisablePSGP 0",
         {{"DisablePSGP", 0}, {"DisableD3DXPSGP", 1}},
         all,
         kMathPortable},
        {"DisablePSGP 2 does not disable", {{"DisablePSGP", 2}}, all, kMathSse2},
        {"DisablePSGP 0xFFFFFFFF does not disable", {{"DisablePSGP", 0xFFFFFFFFu}}, all, kMathSse2},
        {"SSE without SSE2", {}, {kFeatureSse}, kMathSse},
        {"3DNow! and SSE2 fall through to SSE2", {}, {kFeature3DNow, kFeatureSse2}, kMathSse2},
        {"3DNow! and SSE fall through to SSE", {}, {kFeature3DNow, kFeatureSse}, kMathSse},
        {"3DNow! alone stays portable", {}, {kFeature3DNow}, kMathPortable},
        {"no feature", {}, {}, kMathPortable},
    };
    // Both callbacks read the globals, so the globals must be set before each
    // DecideMathVariantState call.
    const mathlib::MathSelectionEnvironment scripted = {ScriptedSwitch, ScriptedFeature};
    for (const SelectionCase& c : cases) {
        // Whole assignment, so no switch or feature from the previous case carries over.
        g_switches = c.switches;
        g_features = c.features;
        EXPECT_EQ(mathlib::DecideMathVariantState(scripted), c.expected) << c.name;
    }
}

// In the portable state, slots 0 to 7 must point somewhere other than PortableMathTable and every
// later slot must equal it; for example, slot 8 differing would fail.
TEST(FillMathTable, PortableStateKeepsOnlyTheX87SlotsOverThePortableCode) {
    mathlib::MathTable table;
    mathlib::FillMathTable(&table, kMathPortable);
    for (int s = 0; s < mathlib::kMathSlots; ++s) {
        bool replaced =
            mathlib::SlotAddress(table, s) != mathlib::SlotAddress(mathlib::PortableMathTable, s);
        EXPECT_EQ(replaced, s <= 7) << "slot " << s;
    }
}

// The system's own feature answer, ignoring which feature is asked.
bool SystemSaysYes(int) {
    return true;
}
bool SystemSaysNo(int) {
    return false;
}

// Zero-initialised first, so versionQueryFailed is false; maxStandardLeaf 1 makes leaf 1 readable,
// and the defaults give an extended range up to 0x80000008 with no extended bits and a system that
// says yes.
ProcessorDescription Machine(DWORD platform, DWORD major, DWORD minor, DWORD build, DWORD edx,
                             DWORD maxExtended = 0x80000008u, DWORD extendedEdx = 0,
                             bool (*system)(int) = SystemSaysYes) {
    ProcessorDescription d = {};
    d.platformId = platform;
    d.majorVersion = major;
    d.minorVersion = minor;
    d.buildNumber = build;
    d.maxStandardLeaf = 1;
    d.leaf1Edx = edx;
    d.maxExtendedLeaf = maxExtended;
    d.extendedLeaf1Edx = extendedEdx;
    d.systemFeaturePresent = system;
    return d;
}

struct FeatureCase {
    const char* name;
    ProcessorDescription machine;
    int feature;
    bool expected;
};

// On NT, SSE2 comes from the leaf 1 bit and the system is ignored, while SSE and 3DNow! come from
// the system; on Windows 95/98/Me, version, build and CPUID bits decide; Win32s and unknown ids
// give false.
TEST(ProcessorFeatureFromDescription, PlatformAndProcessorRules) {
    const DWORD allBits = kMmx | kSse | kSse2;
    // maxStandardLeaf 0 hides leaf 1, so the set bits in leaf1Edx must not count.
    ProcessorDescription noCpuid = Machine(kPlatformNt, 5, 1, 2600, allBits);
    noCpuid.maxStandardLeaf = 0;
    ProcessorDescription noCpuid98 = Machine(kPlatformWindows, 4, 10, 2222, allBits);
    noCpuid98.maxStandardLeaf = 0;
    // Valid-looking 98 SE numbers with the query marked failed, so only the failure flag can make
    // SSE false.
    ProcessorDescription failedQuery = Machine(kPlatformWindows, 4, 10, 2222, allBits);
    failedQuery.versionQueryFailed = true;
    const FeatureCase cases[] = {
        // NT: SSE2 from the processor, the rest from the system.
        {"NT SSE2 bit set", Machine(kPlatformNt, 5, 1, 2600, kSse2, 0, 0, SystemSaysNo),
         kFeatureSse2, true},
        {"NT SSE2 bit clear", Machine(kPlatformNt, 5, 1, 2600, kSse, 0, 0, SystemSaysYes),
         kFeatureSse2, false},
        {"NT no CPUID leaf 1", noCpuid, kFeatureSse2, false},
        {"NT SSE asks the system (yes)", Machine(kPlatformNt, 5, 1, 2600, 0), kFeatureSse, true},
        {"NT SSE asks the system (no)",
         Machine(kPlatformNt, 5, 1, 2600, allBits, 0, 0, SystemSaysNo), kFeatureSse, false},
        {"NT 3DNow! asks the system",
         Machine(kPlatformNt, 5, 1, 2600, allBits, 0x80000001u, k3DNow, SystemSaysNo),
         kFeature3DNow, false},
        // Windows 95/98/Me: 4.10 build 1373 is the first that may run SSE.
        {"98 build 1373 SSE", Machine(kPlatformWindows, 4, 10, 1373, allBits), kFeatureSse, true},
        {"98 build 1372 SSE", Machine(kPlatformWindows, 4, 10, 1372, allBits), kFeatureSse, false},
        {"98 build 1372 SSE2", Machine(kPlatformWindows, 4, 10, 1372, allBits), kFeatureSse2,
         false},
        {"98 SE SSE2", Machine(kPlatformWindows, 4, 10, 2222, allBits), kFeatureSse2, true},
        {"build number read from its low 16 bits",
         Machine(kPlatformWindows, 4, 10, 0x040A0000u | 1000u, allBits), kFeatureSse, false},
        {"Me SSE", Machine(kPlatformWindows, 4, 90, 3000, allBits), kFeatureSse, true},
        {"95 SSE", Machine(kPlatformWindows, 4, 0, 1111, allBits), kFeatureSse, false},
        {"major 3 SSE2", Machine(kPlatformWindows, 3, 95, 5000, allBits), kFeatureSse2, false},
        {"major 5 SSE", Machine(kPlatformWindows, 5, 0, 0, allBits), kFeatureSse, true},
        {"failed version query SSE", failedQuery, kFeatureSse, false},
        {"98 SSE bit clear", Machine(kPlatformWindows, 4, 10, 2222, kMmx | kSse2), kFeatureSse,
         false},
        {"98 without CPUID", noCpuid98, kFeatureSse, false},
        {"98 3DNow! bit set", Machine(kPlatformWindows, 4, 10, 1000, 0, 0x80000001u, k3DNow),
         kFeature3DNow, true},
        {"98 3DNow! without extended leaf 1",
         Machine(kPlatformWindows, 4, 10, 1000, 0, 0x80000000u, k3DNow), kFeature3DNow, false},
        {"98 3DNow! bit clear", Machine(kPlatformWindows, 4, 10, 1000, 0, 0x80000001u, 1u << 30),
         kFeature3DNow, false},
        {"98 other feature", Machine(kPlatformWindows, 4, 10, 2222, allBits), 3, false},
        {"Win32s", Machine(kPlatformWin32s, 3, 11, 0, allBits), kFeatureSse, false},
    };
    // Each machine is passed by value with no shared state, so the cases are independent.
    for (const FeatureCase& c : cases) {
        EXPECT_EQ(ProcessorFeatureFromDescription(c.machine, c.feature), c.expected) << c.name;
    }
}

// Both rule sets together: the family a described machine ends up with.
ProcessorDescription g_machine;

// Routes the selector's feature questions through the description rules for g_machine, joining
// both rule sets.
bool DescribedFeature(int feature) {
    return ProcessorFeatureFromDescription(g_machine, feature);
}

// For example, 98 build 1372 with 3DNow!: the build refuses SSE and SSE2, and 3DNow! alone stays
// portable.
TEST(DecideMathVariantState, DescribedMachines) {
    struct Case {
        const char* name;
        ProcessorDescription machine;
        int expected;
    };
    const DWORD all = kMmx | kSse | kSse2;
    const Case cases[] = {
        {"98 before build 1373 never gets SSE or SSE2",
         Machine(kPlatformWindows, 4, 10, 1372, all, 0x80000001u, k3DNow), kMathPortable},
        {"98 SE with SSE2", Machine(kPlatformWindows, 4, 10, 2222, all), kMathSse2},
        {"98 SE with 3DNow! and SSE",
         Machine(kPlatformWindows, 4, 10, 2222, kMmx | kSse, 0x80000001u, k3DNow), kMathSse},
        {"XP with SSE only", Machine(kPlatformNt, 5, 1, 2600, kMmx | kSse), kMathSse},
        {"XP whose system reports no SSE",
         Machine(kPlatformNt, 5, 1, 2600, kMmx | kSse, 0, 0, SystemSaysNo), kMathPortable},
        {"XP with SSE2", Machine(kPlatformNt, 5, 1, 2600, all), kMathSse2},
    };
    // ScriptedSwitch still reads g_switches, so clearing keeps a switch left by another test from
    // changing these results.
    g_switches.clear();
    const mathlib::MathSelectionEnvironment described = {ScriptedSwitch, DescribedFeature};
    for (const Case& c : cases) {
        // Set before the call, because DescribedFeature reads it during selection.
        g_machine = c.machine;
        EXPECT_EQ(mathlib::DecideMathVariantState(described), c.expected) << c.name;
    }
}

} // namespace

namespace {
// Our reading of CPUID and XCR0 against the compiler's own, which also asks whether the system
// saves the AVX registers.
TEST(HasAvx2, AgreesWithTheCompilersFeatureQuery) {
    // Prepares the CPU data that __builtin_cpu_supports reads.
    __builtin_cpu_init();
    EXPECT_EQ(HasAvx2(), __builtin_cpu_supports("avx2") != 0);
    // AVX-512 BW counts only together with the AVX-512 foundation, so both compiler queries must
    // hold.
    EXPECT_EQ(HasAvx512Bw(),
              __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512bw") != 0);
}
} // namespace
