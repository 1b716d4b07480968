// The Windows side of the capability queries: the version query, the system's own feature test
// and the machine's Direct3D switches in the registry (read, never written).
#include "math/processor_features.h"

#include "gfx/direct3d_switches.h"

namespace {

bool SystemFeaturePresent(int feature) {
    return IsProcessorFeaturePresent(static_cast<DWORD>(feature)) != FALSE;
}

} // namespace

bool ReadDirect3DSwitch(const char* name, DWORD* value) {
    return gfx::ReadDirect3DDword(name, value);
}

ProcessorDescription DescribeThisProcessor() {
    ProcessorDescription d = {};
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    d.versionQueryFailed = GetVersionExA(&version) == FALSE;
    d.platformId = version.dwPlatformId;
    d.majorVersion = version.dwMajorVersion;
    d.minorVersion = version.dwMinorVersion;
    d.buildNumber = version.dwBuildNumber;
    ReadProcessorWords(&d);
    d.systemFeaturePresent = SystemFeaturePresent;
    return d;
}
