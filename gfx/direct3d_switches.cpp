// Reading the machine's Direct3D switches.
#include "gfx/direct3d_switches.h"

namespace gfx {

// Opens the key, queries one value into a four-byte buffer and closes the key before judging the
// answer, so every path after a successful open releases it; *value is written only when all three
// checks pass.
bool ReadDirect3DDword(const char* name, DWORD* value) {
    HKEY key = nullptr;
    if (RegOpenKeyA(HKEY_LOCAL_MACHINE, "Software\\Microsoft\\Direct3D", &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    const LONG status =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size);
    RegCloseKey(key);
    // A REG_DWORD stored with fewer than four bytes leaves size below sizeof(data) and is refused
    // like a wrong type.
    if (status != ERROR_SUCCESS || type != REG_DWORD || size != sizeof(data)) {
        return false;
    }
    *value = data;
    return true;
}

} // namespace gfx
