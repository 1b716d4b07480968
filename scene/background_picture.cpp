// The background picture and the desktop capture's bytes kept for the process's life.
#include "scene/background_picture.h"

#include "resources/resource_ids.h"
#include "scene/desktop_capture.h"
#include "texture/d3dx_texture.h"

namespace {

// This is the fallback width and height when GetDisplayMode fails. It is also overridden by
// kPowerOfTwoPictureSize when conditional non-power-of-two support is absent.
constexpr UINT kDefaultPictureSize = 1024;
// Without conditional non-power-of-two support a file picture is stretched to this square.
constexpr UINT kPowerOfTwoPictureSize = 2048;

// Loads IDR_DEFAULT_BACKGROUND from module at the image's own size (D3DX_DEFAULT) into a managed
// A8R8G8B8 texture, point-filtered. The width and height worked out by CreateBackground are not
// used for it.
HRESULT CreateBuiltInPicture(IDirect3DDevice8* device, HMODULE module,
                             IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromResourceExA(
        device, module, MAKEINTRESOURCEA(IDR_DEFAULT_BACKGROUND), D3DX_DEFAULT, D3DX_DEFAULT,
        D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_POINT, D3DX_FILTER_POINT, 0,
        nullptr, nullptr, texture);
}

// The wide-path loader. The picture is scaled to width x height with a triangle filter and gets a
// full mip chain (0 levels) built with point filtering.
HRESULT CreateFileTextureW(IDirect3DDevice8* device, const wchar_t* path, UINT width, UINT height,
                           IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExW(device, path, width, height, 0, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT, 0,
                                        nullptr, nullptr, texture);
}

// The same as CreateFileTextureW but for a narrow path, chosen when settings.wideFileName is
// false.
HRESULT CreateFileTextureA(IDirect3DDevice8* device, const char* path, UINT width, UINT height,
                           IDirect3DTexture8** texture) {
    return D3DXCreateTextureFromFileExA(device, path, width, height, 0, 0, D3DFMT_A8R8G8B8,
                                        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT, 0,
                                        nullptr, nullptr, texture);
}

// The capture, loaded as its file would be.
HRESULT CreateMemoryTexture(IDirect3DDevice8* device, const std::vector<BYTE>& bytes, UINT width,
                            UINT height, IDirect3DTexture8** texture) {
    // Callers pass only a non-empty vector, so bytes.data() always points at the capture file's
    // contents.
    return D3DXCreateTextureFromFileInMemoryEx(
        device, bytes.data(), static_cast<UINT>(bytes.size()), width, height, 0, 0, D3DFMT_A8R8G8B8,
        D3DPOOL_MANAGED, D3DX_FILTER_TRIANGLE, D3DX_FILTER_POINT, 0, nullptr, nullptr, texture);
}

// Closes the file on every way out of the read.
class FileHandle {
  public:
    // Takes ownership of the result of CreateFileW. INVALID_HANDLE_VALUE means there is nothing to
    // close.
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    // Copying is deleted so that exactly one object closes the handle.
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};

} // namespace

bool ReadWholeFile(const wchar_t* path, DWORD limit, std::vector<BYTE>& bytes) {
    // Cleared first so that every false return leaves bytes empty, as the header promises.
    bytes.clear();
    FileHandle file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Get() == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD high = 0;
    const DWORD size = GetFileSize(file.Get(), &high);
    // A nonzero high part (4 GiB or more) is refused before the limit is checked. For example,
    // with limit 256 MiB, a 300 MiB file returns false.
    if (size == INVALID_FILE_SIZE || high != 0 || size > limit) {
        return false;
    }
    // The file is read into a local buffer and swapped in only on full success, so a short read
    // never reaches the caller.
    std::vector<BYTE> read(size);
    DWORD got = 0;
    // An empty file skips ReadFile and returns true with bytes empty. CreateBackground then treats
    // it as no picture.
    if (size != 0 && (!ReadFile(file.Get(), read.data(), size, &got, nullptr) || got != size)) {
        return false;
    }
    bytes.swap(read);
    return true;
}

IDirect3DTexture8* CreateBackground(IDirect3DDevice8* device, HMODULE module,
                                    const SceneSettings& settings, bool nonPow2Conditional,
                                    std::vector<BYTE>& desktopPicture) {
    D3DDISPLAYMODE displayMode = {};
    UINT width = kDefaultPictureSize;
    UINT height = kDefaultPictureSize;
    if (SUCCEEDED(device->GetDisplayMode(&displayMode))) {
        width = displayMode.Width;
        height = displayMode.Height;
    }
    // For example, a 1920 x 1080 mode becomes 2048 x 2048, and the loaders stretch the picture to
    // that square.
    if (!nonPow2Conditional) {
        width = height = kPowerOfTwoPictureSize;
    }

    IDirect3DTexture8* texture = nullptr;
    switch (settings.background) {
    case BackgroundSource::Desktop:
        // A blank or single-colour desktop (a separate secure desktop) shows the built-in picture.
        if (g_captureFlat) {
            break;
        }
        // An empty vector means the file has not been read yet, or the read failed or found
        // nothing. In each of those cases it is read again on the next scene while g_captureFile
        // is set.
        if (desktopPicture.empty() && g_captureFile[0] != L'\0') {
            ReadWholeFile(g_captureFile, kMaxDesktopPictureBytes, desktopPicture);
        }
        if (!desktopPicture.empty()) {
            // If the texture cannot be made it stays null and is returned. The Desktop case falls
            // back to the built-in picture only through g_captureFlat.
            CreateMemoryTexture(device, desktopPicture, width, height, &texture);
        }
        return texture;
    // A file that cannot be loaded also returns null here rather than the built-in picture.
    case BackgroundSource::File:
        if (settings.wideFileName) {
            CreateFileTextureW(device, settings.fileW, width, height, &texture);
        } else {
            CreateFileTextureA(device, settings.fileA, width, height, &texture);
        }
        return texture;
    case BackgroundSource::BuiltIn:
        break;
    }
    // Reached only for BuiltIn and for a flat desktop capture.
    CreateBuiltInPicture(device, module, &texture);
    return texture;
}
