// A module resource found, loaded and locked for the length of one call. The bytes are used in
// place, never copied; loaded resource data needs no freeing, so Release only forgets them.
// Windows only.
#pragma once

#include "gfx/platform_types.h"

namespace gfx {

class ResourceBytes {
  public:
    ResourceBytes() = default;
    ResourceBytes(const ResourceBytes&) = delete;
    ResourceBytes& operator=(const ResourceBytes&) = delete;
    ~ResourceBytes() { Release(); }

    // Looks `name` up as RCDATA, or first as a bitmap when `tryBitmapFirst` is set. A resource
    // that is missing, empty or cannot be loaded gives D3DXERR_INVALIDDATA.
    HRESULT Open(HMODULE module, const char* name, bool tryBitmapFirst);
    void Release();

    const BYTE* Data() const { return data_; }
    DWORD Size() const { return size_; }

  private:
    HGLOBAL resource_ = nullptr;
    const BYTE* data_ = nullptr;
    DWORD size_ = 0;
};

} // namespace gfx
