// The scene's device objects and per-run state that the saver owns, and the few process-wide
// values the frame shares with the window procedure (transforms, aspect). Windows only.
#pragma once

#include <windows.h>

#include <d3d8.h>

#include "math/d3dx_math.h"
#include "scene/bubbles.h"
#include "scene/shader_constants.h"

struct SceneObjects {
    IDirect3DVertexBuffer8* bubbleMeshes[kBubbleSlots] = {};
    IDirect3DIndexBuffer8* sphereIndices = nullptr;
    IDirect3DTexture8* filmTexture = nullptr;
    IDirect3DCubeTexture8* environmentCube = nullptr;
    IDirect3DTexture8* backgroundTexture = nullptr;
    IDirect3DTexture8* captionTexture = nullptr;
    IDirect3DVertexBuffer8* screenQuad = nullptr;
    DWORD vertexShader = 0;
    DWORD pixelShader = 0;
    bool hasVertexShader = false;
    bool hasPixelShader = false;
    UINT meshVertices = 0;
    UINT meshTriangles = 0;

    Bubble bubbles[kBubbleSlots] = {};
    BubbleSettings bubbleSettings = {};
    // One frame's constant registers, kept here so that a frame allocates nothing.
    ShaderConstants constants = {};
};

// Rewritten every frame for the caption and the fade.
extern IDirect3DVertexBuffer8* g_overlayQuad;
extern D3DXMATRIX g_world;
extern D3DXMATRIX g_view;
extern D3DXMATRIX g_projection;
extern float g_aspect;
extern float g_captionScale;

// Releases every object of `scene` and the overlay quad in the teardown's order (meshes, indices,
// film, cube, background, caption, overlay quad, screen quad), then deletes both shaders on
// `device`. Every slot is cleared, so a second call does nothing.
void ReleaseSceneObjects(SceneObjects& scene, IDirect3DDevice8* device);
