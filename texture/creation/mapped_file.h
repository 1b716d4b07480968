// A picture file mapped read-only into memory for the length of one call. Windows only.
#pragma once

#include "gfx/platform_types.h"

class MappedFile {
  public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { Close(); }

    // D3DERR_INVALIDCALL for a null name; D3DXERR_INVALIDDATA when the file cannot be opened,
    // sized or mapped (an empty file cannot be mapped).
    HRESULT Open(const char* name);
    // Opened with the UTF-16 functions on Windows NT, otherwise converted to the ANSI code page.
    HRESULT Open(const wchar_t* name);
    // Unmaps the view, then closes the mapping and the file.
    void Close();

    const BYTE* Data() const { return view_; }
    DWORD Size() const { return size_; }

  private:
    HRESULT MapOpenedFile();

    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    const BYTE* view_ = nullptr;
    DWORD size_ = 0;
};
