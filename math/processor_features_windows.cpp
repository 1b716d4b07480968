// The Windows side of the capability queries: the version query, the system's own feature test
// and the machine's Direct3D switches in the registry (read, never written).
#include "math/processor_features.h"

namespace {

bool SystemFeaturePresent(int feature) {
    return IsProcessorFeaturePresent(static_cast<DWORD>(feature)) != FALSE;
}

} // namespace

bool ReadDirect3DSwitch(const char* name, DWORD* value) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    LONG status =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) {
        return false;
    }
    *value = data;
    return true;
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
