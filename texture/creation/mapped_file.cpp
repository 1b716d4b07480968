// File mapping for the texture-from-file entry points.
#include "texture/creation/mapped_file.h"

#include <vector>

namespace {

// A random-access hint for the mapping, since the readers do not walk the file in order.
constexpr DWORD kOpenFlags = FILE_FLAG_RANDOM_ACCESS;

// Tells the NT family apart from the others, because the wide overload only calls CreateFileW on
// NT.
bool IsWindowsNt() {
    OSVERSIONINFOA version = {};
    version.dwOSVersionInfoSize = sizeof(version);
    return GetVersionExA(&version) && version.dwPlatformId == VER_PLATFORM_WIN32_NT;
}

} // namespace

HRESULT MappedFile::Open(const char* name) {
    // Closing first lets one object be opened again, and leaves it empty when the name is null.
    Close();
    if (name == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    file_ = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kOpenFlags,
                        nullptr);
    // A failed CreateFileA leaves INVALID_HANDLE_VALUE, which MapOpenedFile turns into
    // D3DXERR_INVALIDDATA.
    return MapOpenedFile();
}

HRESULT MappedFile::Open(const wchar_t* name) {
    Close();
    if (name == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    if (IsWindowsNt()) {
        file_ = CreateFileW(name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, kOpenFlags,
                            nullptr);
        return MapOpenedFile();
    }
    // With a null buffer and -1 as the source length, the call returns the size needed, including
    // the terminator.
    const int length = WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) {
        return D3DXERR_INVALIDDATA;
    }
    std::vector<char> narrow(static_cast<size_t>(length));
    if (WideCharToMultiByte(CP_ACP, 0, name, -1, narrow.data(), length, nullptr, nullptr) <= 0) {
        return D3DXERR_INVALIDDATA;
    }
    // The narrow overload closes again (nothing is open by now), then opens and maps the converted
    // name.
    return Open(narrow.data());
}

HRESULT MappedFile::MapOpenedFile() {
    if (file_ == INVALID_HANDLE_VALUE) {
        return D3DXERR_INVALIDDATA;
    }
    DWORD high = 0;
    // GetFileSize also returns INVALID_FILE_SIZE for a real size with that low word, so the error
    // is cleared first to tell a failure from such a size.
    SetLastError(NO_ERROR);
    const DWORD low = GetFileSize(file_, &high);
    // Files of 4 GiB or more do not fit in the 32-bit size the readers take.
    if ((low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) || high != 0) {
        Close();
        return D3DXERR_INVALIDDATA;
    }
    // Zero for both size halves maps the whole file, which is why an empty file fails here.
    mapping_ = CreateFileMappingA(file_, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (mapping_ == nullptr) {
        Close();
        return D3DXERR_INVALIDDATA;
    }
    view_ = static_cast<const BYTE*>(MapViewOfFile(mapping_, FILE_MAP_READ, 0, 0, 0));
    if (view_ == nullptr) {
        Close();
        return D3DXERR_INVALIDDATA;
    }
    // The size is set only once the view exists, so any failure leaves Size() at zero and Data()
    // null.
    size_ = low;
    return S_OK;
}

void MappedFile::Close() {
    // Released in reverse order of acquisition: view, then mapping, then file.
    if (view_ != nullptr) {
        UnmapViewOfFile(view_);
        view_ = nullptr;
    }
    if (mapping_ != nullptr) {
        CloseHandle(mapping_);
        mapping_ = nullptr;
    }
    if (file_ != INVALID_HANDLE_VALUE) {
        CloseHandle(file_);
        file_ = INVALID_HANDLE_VALUE;
    }
    size_ = 0;
}
