// The device states the scene sets: the fixed ones once per device, and the groups a frame
// switches between as it draws. There is no depth test anywhere in the scene.
#pragma once

#include <d3d8.h>

// The fixed states, in the order they are set.
void SetFixedDeviceState(IDirect3DDevice8* device);

// Stage 0 for the background picture: the texture alone, clamped, filtered linearly.
void SetBackgroundStageState(IDirect3DDevice8* device);

// From the bubbles to the overlay quads: no culling, the overlay's vertex format and the fixed
// pipeline, no textures, no fog.
void SetOverlayState(IDirect3DDevice8* device);

// Stage 0 for the caption: colour and alpha of the texture times the quad's.
void SetCaptionStageState(IDirect3DDevice8* device);
