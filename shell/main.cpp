// Entry point of Quenbrel.scr.
#include <windows.h>

#include "gfx/d3d_runtime.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    gfx::Direct3DRuntime runtime;
    if (gfx::LoadDirect3DRuntime(gfx::kRuntimeModule, &runtime)) {
        if (IDirect3D8* d3d = runtime.create(gfx::kSdkVersion)) {
            d3d->Release();
        }
    }
    return 0;
}
