// The native build's side of the capability queries: no registry, so no switch is ever set; the
// system is described as an NT system whose own feature test reads the processor directly.
#include "math/processor_features.h"

#include "math/processor_id.h"

namespace {

bool SystemFeaturePresent(int feature) {
    if (feature == kFeatureSse) {
        return mathlib::CpuidMaxLeaf(0) >= 1 && (mathlib::Cpuid(1).edx & (1u << 25)) != 0;
    }
    if (feature == kFeature3DNow) {
        return mathlib::CpuidMaxLeaf(0x80000000u) >= 0x80000001u &&
               (mathlib::Cpuid(0x80000001u).edx & (1u << 31)) != 0;
    }
    return false;
}

} // namespace

bool ReadDirect3DSwitch(const char* /*name*/, DWORD* /*value*/) {
    return false;
}

ProcessorDescription DescribeThisProcessor() {
    ProcessorDescription d = {};
    d.platformId = kPlatformNt;
    d.majorVersion = 5;
    d.minorVersion = 1;
    ReadProcessorWords(&d);
    d.systemFeaturePresent = SystemFeaturePresent;
    return d;
}
