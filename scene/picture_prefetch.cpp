// PicturePrefetch: the worker that decodes the scene's pictures, and the texture creation from
// what it decoded. Reading and decoding are the texture library's own (the resource or file bytes
// through SourceImage::Load), so a texture made here is the one the direct call makes.
#include "scene/picture_prefetch.h"

#include <cstring>
#include <new>
#include <system_error>

#include "gfx/resource_bytes.h"
#include "resources/resource_ids.h"
#include "scene/startup_timing.h"
#include "texture/creation/mapped_file.h"
#include "texture/creation/texture_from_memory.h"
#include "texture/source_image.h"

// The bytes stay mapped or locked as long as the decoded image, which may point into them.
struct PreparedPicture {
    gfx::ResourceBytes resource;
    MappedFile file;
    SourceImage image;
    D3DXIMAGE_INFO info = {};
};

namespace {

// The module resource of each picture but the background, in ScenePicture order.
constexpr int kResourceIds[kScenePictures] = {IDR_DEFAULT_BACKGROUND, IDR_CAPTION, IDR_FILM_COLOURS,
                                              IDR_ENVIRONMENT_CUBE};

bool SameBackground(const SceneSettings& a, const SceneSettings& b) {
    if (a.background != b.background) {
        return false;
    }
    if (a.background != BackgroundSource::File) {
        return true;
    }
    return a.wideFileName == b.wideFileName && std::wcscmp(a.fileW, b.fileW) == 0 &&
           std::strcmp(a.fileA, b.fileA) == 0;
}

// Null when the picture is not one to decode early or cannot be read or decoded.
std::unique_ptr<PreparedPicture> DecodePicture(HMODULE module, const SceneSettings& settings,
                                               ScenePicture which) {
    const bool background = which == ScenePicture::Background;
    if (background && settings.background == BackgroundSource::Desktop) {
        return nullptr;
    }
    std::unique_ptr<PreparedPicture> picture(new (std::nothrow) PreparedPicture);
    if (picture == nullptr) {
        return nullptr;
    }
    HRESULT hr;
    const BYTE* data;
    DWORD size;
    if (background && settings.background == BackgroundSource::File) {
        hr = settings.wideFileName ? picture->file.Open(settings.fileW)
                                   : picture->file.Open(settings.fileA);
        data = picture->file.Data();
        size = picture->file.Size();
    } else {
        hr = picture->resource.Open(module, MAKEINTRESOURCEA(kResourceIds[static_cast<int>(which)]),
                                    true);
        data = picture->resource.Data();
        size = picture->resource.Size();
    }
    if (FAILED(hr) || data == nullptr || size == 0 ||
        FAILED(picture->image.Load(data, size, &picture->info, true))) {
        return nullptr;
    }
    return picture;
}

} // namespace

PicturePrefetch::PicturePrefetch() = default;

PicturePrefetch::~PicturePrefetch() {
    Release();
}

void PicturePrefetch::Start(HMODULE module, const SceneSettings& settings) {
    if (started_) {
        return;
    }
    module_ = module;
    settings_ = settings;
    stop_ = false;
    try {
        worker_ = std::thread(&PicturePrefetch::Decode, this);
    } catch (const std::system_error&) {
        // No thread to be had: the scene takes the direct calls.
        return;
    }
    started_ = true;
}

void PicturePrefetch::Decode() {
    for (int i = 0; i < kScenePictures && !stop_; ++i) {
        pictures_[i] = DecodePicture(module_, settings_, static_cast<ScenePicture>(i));
    }
    MarkStartupStep("pictures decoded (worker thread)");
}

const PreparedPicture* PicturePrefetch::Find(ScenePicture which, const SceneSettings& settings) {
    if (!started_) {
        return nullptr;
    }
    if (worker_.joinable()) {
        worker_.join();
    }
    if (which == ScenePicture::Background && !SameBackground(settings, settings_)) {
        return nullptr;
    }
    return pictures_[static_cast<int>(which)].get();
}

void PicturePrefetch::Release() {
    stop_ = true;
    if (worker_.joinable()) {
        worker_.join();
    }
    for (std::unique_ptr<PreparedPicture>& picture : pictures_) {
        picture.reset();
    }
    started_ = false;
}

HRESULT CreatePreparedTexture(IDirect3DDevice8* device, const PreparedPicture& picture, UINT width,
                              UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, DWORD filter, DWORD mipFilter,
                              IDirect3DTexture8** texture) {
    IDirect3DBaseTexture8* created = nullptr;
    const HRESULT hr = CreateAnyTextureFromImage(
        device, picture.image, picture.info, width, height, 1, mipLevels, usage, format, pool,
        filter, mipFilter, 0, nullptr, nullptr, D3DRTYPE_TEXTURE, &created);
    if (SUCCEEDED(hr)) {
        *texture = static_cast<IDirect3DTexture8*>(created);
    }
    return hr;
}

HRESULT CreatePreparedCubeTexture(IDirect3DDevice8* device, const PreparedPicture& picture,
                                  UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                  IDirect3DCubeTexture8** texture) {
    IDirect3DBaseTexture8* created = nullptr;
    const HRESULT hr = CreateAnyTextureFromImage(
        device, picture.image, picture.info, size, size, 1, mipLevels, usage, format, pool, filter,
        mipFilter, 0, nullptr, nullptr, D3DRTYPE_CUBETEXTURE, &created);
    if (SUCCEEDED(hr)) {
        *texture = static_cast<IDirect3DCubeTexture8*>(created);
    }
    return hr;
}
