// Real windowed devices of the runtime whose cooperative level a test sets, as when another
// program takes the adapter in full screen and later lets it go, which Wine does not act out
// between processes. Only TestCooperativeLevel and Release are changed, through a copy of the
// device's interface table; every other call reaches the runtime's own device.
#pragma once

#include <windows.h>

#include <d3d8.h>

// Makes `device` answer TestCooperativeLevel with the level the test last set (D3D_OK at first)
// and note its final Release. Returns an index for the calls below.
size_t MakeLosable(IDirect3DDevice8* device);

void SetCooperativeLevel(size_t index, HRESULT level);
// How often the saver asked the device for its level.
int LevelQueries(size_t index);
// Whether the device's last reference is gone.
bool DeviceReleased(size_t index);
// Forgets every device made losable; one still alive answers as the runtime's own again.
void ForgetLosableDevices();
