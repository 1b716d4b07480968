// The scene's device objects and the bubble records a BubbleScene makes and keeps. Windows only.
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
