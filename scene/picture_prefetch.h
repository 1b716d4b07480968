// The scene's pictures decoded on a worker thread while the shell makes the runtime, the windows
// and the device, so that CreateScene is left with making and filling the textures. The worker
// decodes with the texture library's own reader and touches no Direct3D object and no window.
// Windows only.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <atomic>
#include <memory>
#include <thread>

#include "scene/scene_settings.h"

struct PreparedPicture;

// The pictures in the order the worker decodes them.
enum class ScenePicture {
    Background, // the built-in picture or the "BackFile"; never the desktop capture
    Caption,
    Film,
    EnvironmentCube,
};
constexpr int kScenePictures = 4;

class PicturePrefetch {
  public:
    PicturePrefetch();
    PicturePrefetch(const PicturePrefetch&) = delete;
    PicturePrefetch& operator=(const PicturePrefetch&) = delete;
    // Stops the worker and frees what it decoded.
    ~PicturePrefetch();

    // Starts decoding the pictures of `module` and, for the built-in picture or a picture file,
    // the background `settings` name. A second call while pictures are held does nothing.
    void Start(HMODULE module, const SceneSettings& settings);
    // Waits for the worker to finish (so the texture library never runs on both threads at once:
    // its processor-feature answers and the JPEG library's set-up are made on first use), then
    // the decoded picture `which`, or null when it was not asked for or could not be read or
    // decoded: the caller then takes the direct call, which meets the same failure. The
    // background is given only for the `settings` it was decoded for.
    const PreparedPicture* Find(ScenePicture which, const SceneSettings& settings);
    // Tells the worker to stop after the picture it is decoding, waits for it and frees every
    // decoded picture. Later Finds give null.
    void Release();

  private:
    void Decode();

    HMODULE module_ = nullptr;
    SceneSettings settings_;
    bool started_ = false;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    // Written by the worker only; read after it has been joined.
    std::unique_ptr<PreparedPicture> pictures_[kScenePictures];
};

// Each makes the texture that the D3DX call it is named after (with no colour key, image
// description or palette, as the scene calls it) makes from the picture's bytes with the same
// arguments, from the picture decoded beforehand.
HRESULT CreatePreparedTexture(IDirect3DDevice8* device, const PreparedPicture& picture, UINT width,
                              UINT height, UINT mipLevels, DWORD usage, D3DFORMAT format,
                              D3DPOOL pool, DWORD filter, DWORD mipFilter,
                              IDirect3DTexture8** texture);
HRESULT CreatePreparedCubeTexture(IDirect3DDevice8* device, const PreparedPicture& picture,
                                  UINT size, UINT mipLevels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, DWORD filter, DWORD mipFilter,
                                  IDirect3DCubeTexture8** texture);
