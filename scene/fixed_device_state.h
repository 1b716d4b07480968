// The render and texture stage states the scene sets once per device; the frame sets the rest
// as it draws. There is no depth test anywhere in the scene.
#pragma once

#include <d3d8.h>

// The states, in the order they are set.
void SetFixedDeviceState(IDirect3DDevice8* device);
