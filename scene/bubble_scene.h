// The bubble scene as one object: its device objects, transforms, overlay quad, caption scale and
// start-up fade, with the operations that make it, draw one frame of it and release it. The shell
// lends it the device, the matrix stack, the module, the settings and the clock as arguments; the
// scene keeps none of them and reports back only through return values. Windows only.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include <vector>

#include "math/d3dx_math.h"
#include "scene/random_generators.h"
#include "scene/scene_objects.h"
#include "scene/scene_settings.h"
#include "scene/scene_geometry.h"

struct ID3DXMatrixStack;

// What the scene is made for: the back buffer's size in pixels and whether the adapter takes
// pictures of any size (conditional non-power-of-two textures).
struct SceneTarget {
    int width = 0;
    int height = 0;
    bool nonPow2Conditional = false;
};

// How a frame ended. A lost device is not reset here; the shell decides what to do about it.
enum class FrameResult {
    Presented,
    NotPresented, // no device, or the overlay could not be written
    DeviceLost,
};

class BubbleScene {
  public:
    // The projection for a client area of `width` x `height`; does nothing without a device.
    void SetProjection(IDirect3DDevice8* device, int width, int height);
    // The fixed device state and every device object a frame uses. A failed step returns false
    // at once; ReleaseSceneObjects releases what was made.
    bool CreateScene(IDirect3DDevice8* device, HMODULE module, const SceneSettings& settings,
                     const SceneTarget& target);
    void SetShaderConstants(IDirect3DDevice8* device);
    // One frame of background, bubbles, caption and start-up fade at the clock's `nowMs`.
    FrameResult RenderFrame(IDirect3DDevice8* device, ID3DXMatrixStack* matrixStack, DWORD nowMs);
    // Releases every object in the teardown's order (meshes, indices, film, cube, background,
    // caption, overlay quad, screen quad), then deletes both shaders on `device`. Every slot is
    // cleared, so a second call does nothing.
    void ReleaseSceneObjects(IDirect3DDevice8* device);

    SceneObjects objects;
    // Rewritten every frame for the caption and the fade.
    IDirect3DVertexBuffer8* overlayQuad = nullptr;
    D3DXMATRIX world{};
    D3DXMATRIX view{};
    D3DXMATRIX projection{};
    float aspect = 1.0f;
    float captionScale = kCaptionScale;
    // The opening fade: on while fadeState > 0, from black (fadeLevel 1) over fourteen frames. It
    // runs once a run, not again when the scene is made anew.
    int fadeState = 1;
    float fadeLevel = 1.0f;
    // The clock's reading when the run began; the caption fades out after half a minute of it.
    DWORD startTime = 0;
    SmoothRandom smoothRandom;
    // The desktop capture's file, read when the first scene used it (the file is then deleted)
    // and kept, so that a scene made anew after a lost device shows the desktop too.
    std::vector<BYTE> desktopPicture;
};
