// The rules that turn a description of the system and processor into feature answers, and the
// MMX test. The description itself comes from the platform files.
#include "math/processor_features.h"

#include "math/processor_id.h"

#include <atomic>

namespace {

constexpr DWORD kMmxBit = 1u << 23;
constexpr DWORD kSseBit = 1u << 25;
constexpr DWORD kSse2Bit = 1u << 26;
constexpr DWORD k3DNowBit = 1u << 31;

// -1 until the processor has been asked, then 0 or 1. Atomic, and written only with the final
// answer, because the picture readers may ask on a worker thread while the main thread starts.
std::atomic<int> g_mmxState{-1};

bool StandardBit(const ProcessorDescription& d, DWORD bit) {
    return d.maxStandardLeaf >= 1 && (d.leaf1Edx & bit) != 0;
}

// Windows 95 and 98 before 4.10.1373 (98 SE's predecessor builds) cannot save the SSE registers
// on a task switch, so SSE code must not run there whatever the processor says.
bool IsOldWindows(const ProcessorDescription& d) {
    if (d.versionQueryFailed || d.majorVersion < 4) {
        return true;
    }
    return d.majorVersion == 4 && (d.minorVersion < 10 || (d.buildNumber & 0xFFFF) < 1373);
}

} // namespace

bool ProcessorFeatureFromDescription(const ProcessorDescription& d, int feature) {
    switch (d.platformId) {
    case kPlatformNt:
        if (feature == kFeatureSse2) {
            return StandardBit(d, kSse2Bit);
        }
        return d.systemFeaturePresent && d.systemFeaturePresent(feature);
    case kPlatformWindows:
        switch (feature) {
        case kFeatureSse:
            return !IsOldWindows(d) && StandardBit(d, kSseBit);
        case kFeature3DNow:
            return d.maxExtendedLeaf >= 0x80000001u && (d.extendedLeaf1Edx & k3DNowBit) != 0;
        case kFeatureSse2:
            return !IsOldWindows(d) && StandardBit(d, kSse2Bit);
        default:
            return false;
        }
    default:
        return false;
    }
}

bool IsProcessorFeatureAvailable(int feature) {
    return ProcessorFeatureFromDescription(DescribeThisProcessor(), feature);
}

bool HasMmx() {
    DWORD disable = 0;
    if (ReadDirect3DSwitch("DisableMMX", &disable) && disable != 0) {
        g_mmxState = 0;
        return false;
    }
    if (g_mmxState.load(std::memory_order_relaxed) == -1) {
        int state = 0;
        if (mathlib::CpuidMaxLeaf(0) >= 1 && (mathlib::Cpuid(1).edx & kMmxBit) != 0) {
            // Leaves the MMX registers free for x87 code that follows.
            __asm__ __volatile__("emms");
            state = 1;
        }
        g_mmxState.store(state, std::memory_order_relaxed);
    }
    return g_mmxState.load(std::memory_order_relaxed) == 1;
}

namespace {
// The leaf 7 feature bits when the processor has AVX and the system saves every state in
// `states` (XCR0 bits); 0 otherwise.
DWORD ExtendedFeaturesWithStates(DWORD states) {
    constexpr DWORD kOsxsaveBit = 1u << 27, kAvxBit = 1u << 28;
    if (mathlib::CpuidMaxLeaf(0) < 7) {
        return 0;
    }
    const DWORD leaf1Ecx = mathlib::Cpuid(1).ecx;
    if ((leaf1Ecx & (kOsxsaveBit | kAvxBit)) != (kOsxsaveBit | kAvxBit) ||
        (mathlib::ReadXcr0Low() & states) != states) {
        return 0;
    }
    return mathlib::CpuidSubleaf(7, 0).ebx;
}
} // namespace

bool HasAvx2() {
    constexpr DWORD kSseAndAvxStates = 0x6, kAvx2Bit = 1u << 5;
    static const bool avx2 = (ExtendedFeaturesWithStates(kSseAndAvxStates) & kAvx2Bit) != 0;
    return avx2;
}

bool HasAvx512Bw() {
    // SSE, AVX, the opmask registers, the upper halves of zmm0..15 and zmm16..31.
    constexpr DWORD kAvx512States = 0xE6;
    constexpr DWORD kAvx512F = 1u << 16, kAvx512Bw = 1u << 30;
    static const bool avx512 = (ExtendedFeaturesWithStates(kAvx512States) &
                                (kAvx512F | kAvx512Bw)) == (kAvx512F | kAvx512Bw);
    return avx512;
}

void ReadProcessorWords(ProcessorDescription* d) {
    d->maxStandardLeaf = mathlib::CpuidMaxLeaf(0);
    if (d->maxStandardLeaf >= 1) {
        d->leaf1Edx = mathlib::Cpuid(1).edx;
    }
    d->maxExtendedLeaf = mathlib::CpuidMaxLeaf(0x80000000u);
    if (d->maxExtendedLeaf >= 0x80000001u) {
        d->extendedLeaf1Edx = mathlib::Cpuid(0x80000001u).edx;
    }
}
