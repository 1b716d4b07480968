// Module resources for the shader assembler and the texture loader.
#include "gfx/resource_bytes.h"

namespace gfx {

// Forgets any earlier resource first, so a failed Open leaves the object empty; the members are
// set only after find, size, load and lock have all succeeded.
HRESULT ResourceBytes::Open(HMODULE module, const char* name, bool tryBitmapFirst) {
    Release();
    HRSRC found = nullptr;
    if (tryBitmapFirst) {
        found = FindResourceA(module, name, MAKEINTRESOURCEA(2)); // RT_BITMAP
    }
    // Without tryBitmapFirst, or when no bitmap has this name, found is still null here and RCDATA
    // is searched; a bitmap of the same name wins over RCDATA.
    if (found == nullptr) {
        found = FindResourceA(module, name, MAKEINTRESOURCEA(10)); // RT_RCDATA
    }
    if (found == nullptr) {
        return D3DXERR_INVALIDDATA;
    }
    const DWORD size = SizeofResource(module, found);
    // An empty resource is refused like a missing one, so a successful Open never reports Size()
    // of zero.
    if (size == 0) {
        return D3DXERR_INVALIDDATA;
    }
    HGLOBAL loaded = LoadResource(module, found);
    if (loaded == nullptr) {
        return D3DXERR_INVALIDDATA;
    }
    const void* data = LockResource(loaded);
    if (data == nullptr) {
        return D3DXERR_INVALIDDATA;
    }
    resource_ = loaded;
    data_ = static_cast<const BYTE*>(data);
    size_ = size;
    return S_OK;
}

void ResourceBytes::Release() {
    resource_ = nullptr;
    data_ = nullptr;
    size_ = 0;
}

} // namespace gfx
